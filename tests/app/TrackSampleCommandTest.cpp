// `throng track-sample`: the tools' one way to the engine's track curve. Its
// points must be the engine's own, bit for bit, and a bad request must say
// which file and field are wrong.

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/TrackSample.h"
#include "platform/core/World.h"
#include "platform/spline/TrackSpline.h"
#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

using Json = nlohmann::ordered_json;

// Points no float holds exactly (1.833...), as the generator's are.
const std::vector<std::vector<double>> kTwoSegments = {{0, 0, 0},      {1.833, 0, 10}, {6.5, 0, 21.667}, {6, 0, 30},
                                                       {5.5, 0, 38.3}, {-1.2, 0, 50},  {0, 0, 60.001}};
// Six points make two closed segments at three each, as the last segment ends on the first point;
// the open set above needs a seventh, 3 x 2 + 1.
const std::vector<std::vector<double>> kClosed = {{0, 0, 0}, {2, 0, 1}, {4, 0, 1}, {6, 0, 0}, {4, 0, -3}, {1, 0, -3}};

// Points go into the JSON as doubles, so narrowing them to float is left to the code under test.
std::string request(const std::vector<std::vector<double>>& points, bool closed, int count) {
    return Json{{"controlPoints", points}, {"closed", closed}, {"count", count}}.dump();
}

// Expected values come from a TrackSpline filled with the same numbers narrowed to float. The
// counts follow from the two segments: 7 is 3 x 2 + 1, one for each control point, and 81 is 40 x
// 2 + 1.
TEST(TrackSample, GivesTheEnginesOwnSamplesBitForBit) {
    const struct {
        const char* name;
        const std::vector<std::vector<double>>& points;
        bool closed;
        int count;
    } cases[] = {
        {"the follower's waypoints: one a control point", kTwoSegments, false, 7},
        {"dense: 40 a segment and the end", kTwoSegments, false, 81},
        {"a single point", kTwoSegments, false, 1},
        {"a closed loop", kClosed, true, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        auto& spline = world.createObject("Track").addComponent<TrackSpline>();
        for (const auto& p : c.points)
            spline.controlPoints.emplace_back(static_cast<float>(p[0]), static_cast<float>(p[1]),
                                              static_cast<float>(p[2]));
        spline.closed = c.closed;
        const std::vector<Vec3> expected = spline.samplePath(c.count);

        // The points pass through text here, so the printed decimals must carry enough digits to
        // read back as the identical float.
        const Json got = Json::parse(app::trackSamples(request(c.points, c.closed, c.count), "req.json"));

        ASSERT_EQ(got.at("points").size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(got["points"][i][k].get<float>(), expected[i][k]) << "point " << i << ", axis " << k;
    }
}

TEST(TrackSample, PrintsOneLineOfShortestNumbers) {
    EXPECT_EQ(app::trackSamples(R"({"controlPoints": [[0,0,0],[0,0,1],[0,0,2],[0.1,0,3]], "count": 3})", "stdin"),
              R"({"points":[[0,0,0],[0.0125,0,1.5],[0.1,0,3]]})");
}

TEST(TrackSample, RefusesABadRequestNamingTheFileAndTheField) {
    // Four points are right for one open segment, so the open rows built on this are at fault
    // elsewhere; a closed loop takes multiples of three and refuses four.
    const std::string points = R"("controlPoints": [[0,0,0],[0,0,1],[0,0,2],[0,0,3]])";
    // Items count from zero, so the short point, third in its list, is item 2. The broken JSON is
    // 12 characters long, which puts the error at column 13. 1e39 fits a double but not a float,
    // whose largest value is about 3.4e38, and five points fall between the 4 and 7 that one and
    // two open segments take.
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"not JSON", "{\"count\": 4,", "req.json: not valid JSON: parse error at line 1, column 13"},
        {"not an object", "[1, 2]", "req.json: expected an object with controlPoints and count, got [1,2]"},
        {"a misspelt field", "{" + points + R"(, "count": 4, "closd": true})",
         "req.json: closd: unknown field (the fields are controlPoints, closed and count)"},
        {"no points", R"({"count": 4})", "req.json: controlPoints: missing"},
        {"a point of two numbers", R"({"controlPoints": [[0,0,0],[0,0,1],[0,2],[0,0,3]], "count": 4})",
         "req.json: controlPoints: item 2: expected an array of 3 numbers"},
        {"a point beyond a float", R"({"controlPoints": [[0,0,0],[0,0,1],[0,0,2],[0,1e39,3]], "count": 4})",
         "req.json: controlPoints: item 3: 1e+39 is beyond the range of a float"},
        {"an open spline of 5 points", R"({"controlPoints": [[0,0,0],[0,0,1],[0,0,2],[0,0,3],[0,0,4]], "count": 4})",
         "req.json: controlPoints: 5 points; an open spline needs 3 per segment plus 1"},
        {"a closed spline of 4 points", "{" + points + R"(, "closed": true, "count": 4})",
         "req.json: controlPoints: 4 points; a closed spline needs 3 per segment"},
        {"closed not a boolean", "{" + points + R"(, "closed": 1, "count": 4})",
         "req.json: closed: expected true or false, got 1"},
        {"no count", "{" + points + "}", "req.json: count: missing"},
        {"count 0", "{" + points + R"(, "count": 0})", "req.json: count: expected a whole number from 1 to 1000000"},
        {"count not whole", "{" + points + R"(, "count": 2.5})", "got 2.5"},
        {"count past the limit", "{" + points + R"(, "count": 1000001})", "got 1000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ADD_FAILURE is reached when nothing was thrown, and it does not end the test, so the
        // remaining rows still run.
        try {
            app::trackSamples(c.text, "req.json");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(TrackSample, TheVerbReadsAFileOrStdinAndExits2OnABadOne) {
    TempDir dir;
    const auto good = dir / "track.json", bad = dir / "bad.json";
    writeText(good, request(kTwoSegments, false, 7));
    writeText(bad, R"({"controlPoints": [], "count": 2})");
    const struct {
        const char* name;
        std::string args;
        int status;
        std::string out, err;
    } cases[] = {
        {"a file", "track-sample " + quoted(good.string()), 0, "{\"points\":[[0,0,0],", ""},
        {"a bad file", "track-sample " + quoted(bad.string()), 2, "",
         "throng track-sample: " + bad.string() + ": controlPoints: 0 points"},
        {"no such file", "track-sample " + quoted((dir / "none.json").string()), 2, "",
         "throng track-sample: cannot read " + (dir / "none.json").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = runThrong(c.args, dir);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        if (c.status == 0) {
            EXPECT_EQ(Json::parse(r.out).at("points").size(), 7u);
        }
    }

    // With no file, or "-", the request comes on stdin (the generator's way).
    for (const std::vector<std::string>& args : {std::vector<std::string>{"track-sample"}, {"track-sample", "-"}}) {
        // The parser and the command are made anew for each argument list, and the command is
        // built on cli before the parse, which has to know the verb.
        CLI::App cli;
        app::TrackSampleCommand cmd(cli);
        // CLI11 takes a vector of arguments in reverse order, last one first, and consumes it,
        // hence a separate copy that can be changed.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        cli.parse(reversed);
        ASSERT_TRUE(cmd.chosen());
        // Run in this process so that a string stream can take the place of stdin.
        std::istringstream in(request(kTwoSegments, false, 7));
        std::ostringstream out, err;
        EXPECT_EQ(cmd.run(in, out, err), 0) << err.str();
        EXPECT_EQ(Json::parse(out.str()).at("points").size(), 7u);
    }
}

}  // namespace
}  // namespace throng::test
