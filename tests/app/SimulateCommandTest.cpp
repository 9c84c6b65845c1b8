/*
 * Runs `throng simulate` as a user would and judges it by its exit status, its two output streams
 * and the JSON it writes for --report and --dump. Bad arguments have to exit 2 with nothing on
 * stdout, while good runs have to be repeatable and last exactly the frames asked for. Watches
 * come back in the report as [time, value] pairs, which several tests read to follow an object
 * through a run. Inputs are written to a temporary folder before the command and results read from
 * it afterwards, so no test relies on another's files. The logging test also runs headless play,
 * since both verbs share the rule it checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

using Json = nlohmann::ordered_json;

// A row passes when every string in expected is found in stderr, so a message has to name the file
// or option and also the place in it. Events count from zero: the swipe, second in its list, is
// event 1.
TEST(SimulateCommand, BadInputExitsWithTwoAndSaysWhatAndWhere) {
    const struct Case {
        const char* name;
        std::string args;   // {trace} and {scene} stand for the files written below
        std::string trace;  // written to {trace} when not empty
        std::string scene;  // written to {scene} when not empty
        std::vector<std::string> expected;
    } cases[] = {
        {"unknown trace type",
         "1 --input {trace}",
         R"([{"t": 0, "type": "down", "x": 1, "y": 1}, {"t": 0.1, "type": "swipe", "x": 1, "y": 1}])",
         "",
         {"{trace}", "event 1", "\"swipe\""}},
        {"missing trace field",
         "1 --input {trace}",
         R"([{"t": 0.5, "type": "down", "x": 10}])",
         "",
         {"{trace}", "event 0", "\"y\""}},
        {"missing trace time",
         "1 --input {trace}",
         R"([{"type": "up", "x": 1, "y": 1}])",
         "",
         {"{trace}", "event 0", "\"t\""}},
        {"trace times out of order",
         "1 --input {trace}",
         R"([{"t": 1, "type": "down", "x": 1, "y": 1}, {"t": 0.5, "type": "up", "x": 1, "y": 1}])",
         "",
         {"{trace}", "event 1", "earlier"}},
        {"trace file missing", "1 --input {trace}", "", "", {"{trace}"}},
        {"screen without a height", "1 --screen 1080by1920", "", "", {"--screen", "1080by1920"}},
        {"screen of zero width", "1 --screen 0x1920", "", "", {"--screen", "0x1920"}},
        {"scene file with a problem",
         "{scene}",
         "",
         R"({"objects": [{"name": "Root", "components": [{"type": "Bogus"}]}]})",
         {"{scene}", "object 'Root'", "field 'Bogus'", "unknown component type"}},
        {"scene file not JSON", "{scene}", "", R"({"objects": [)", {"{scene}", "not valid JSON"}},
        {"build index out of range", "7", "", "", {"build index 7"}},
        {"level file with a problem",
         "0 --level {scene}",
         "",
         R"({"objects": [{"name": "Root", "components": [{"type": "Bogus"}]}]})",
         {"{scene}", "object 'Root'", "field 'Bogus'", "unknown component type"}},
        {"level file missing", "0 --level {scene}", "", "", {"{scene}"}},
        {"level file outside the assets folder", "0 --level ../../level.json", "", "", {"leaves the assets folder"}},
        {"watch on a component type that does not exist",
         "1 --watch Track/Follower:Bogus.x",
         "",
         "",
         {"--watch 'Track/Follower:Bogus.x'", "no component type 'Bogus'"}},
        {"watch on a field the type does not have",
         "1 --watch Track/Follower:CustomSplineFollower.nothing",
         "",
         "",
         {"CustomSplineFollower has no field 'nothing'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string trace = (dir / "trace.json").string(), scene = (dir / "scene.json").string();
        // Rows with no text leave their file unmade, which is how the missing trace and missing
        // level cases come about.
        if (!c.trace.empty()) writeText(trace, c.trace);
        if (!c.scene.empty()) writeText(scene, c.scene);
        const auto r = runThrong(
            "simulate " + replaced(replaced(c.args, "{trace}", quoted(trace)), "{scene}", quoted(scene)), dir);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.out, "");
        for (const auto& e : c.expected) {
            const std::string want = replaced(replaced(e, "{trace}", trace), "{scene}", scene);
            EXPECT_NE(r.err.find(want), std::string::npos) << "missing \"" << want << "\" in:\n" << r.err;
        }
    }
}

// The report holds the watched samples as well, so the comparison covers values during the run and
// not just the state at its end.
TEST(SimulateCommand, SameArgumentsGiveTheSameDumpAndReportByteForByte) {
    TempDir dir;
    std::string dumps[2], reports[2];
    for (int i = 0; i < 2; ++i) {
        const auto dump = dir / ("dump" + std::to_string(i) + ".json");
        const auto report = dir / ("report" + std::to_string(i) + ".json");
        const auto r =
            runThrong("simulate 1 --seconds 20 --seed 7 --input " + quoted(traceFixture("tap-drag.json").string()) +
                          " --watch Track/Follower:CustomSplineFollower.currentIndex"
                          " --watch Track/Follower/Leader:SwerveInputSystem._moveFactorX --dump " +
                          quoted(dump.string()) + " --report " + quoted(report.string()),
                      dir);
        ASSERT_EQ(r.status, 0) << r.err;
        // One summary line, and nothing else, on stdout.
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
        dumps[i] = readText(dump);
        reports[i] = readText(report);
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    EXPECT_EQ(reports[0], reports[1]);
    // The run did something worth comparing: the drag moved the leader's input.
    EXPECT_GT(Json::parse(reports[0])["watches"]["Track/Follower/Leader:SwerveInputSystem._moveFactorX"].size(), 2u);
}

// 0.25 s at 0.1 s a frame is 2.5 frames, rounded up to 3, and the reported time is those 3 full
// frames, 0.3 s. With no length given the run is 3600 frames, 60 s at the default 1/60 s.
TEST(SimulateCommand, RunLengthIsCeilOfSecondsOverTheFrameDeltaOrTheFrameCount) {
    const struct {
        std::string args;
        int frames;
        double time;
    } cases[] = {
        {"--seconds 1", 60, 1.0},
        {"--seconds 0.25 --frame-dt 0.1", 3, 0.3},
        {"--frames 7", 7, 7.0 / 60},
        {"", 3600, 60.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        TempDir dir;
        const auto r = runThrong("simulate 1 " + c.args + " --report " + quoted((dir / "r.json").string()) +
                                     " --dump " + quoted((dir / "d.json").string()),
                                 dir);
        EXPECT_EQ(r.status, 0) << r.err;
        if (r.status != 0) continue;
        const Json report = readJson(dir / "r.json"), dump = readJson(dir / "d.json");
        EXPECT_EQ(report["frames"], c.frames);
        EXPECT_EQ(dump["frame"], c.frames);
        EXPECT_NEAR(report["time"].get<double>(), c.time, 1e-9);
    }
}

// Both watches name real component types, unlike Bogus in the bad-input table, so the fault shows
// only in the run itself: the object, or that component on it, did not appear in any frame.
TEST(SimulateCommand, AWatchOnWhatTheRunNeverHadExitsTwoNamingIt) {
    const struct {
        std::string watch;
        std::string says;
    } cases[] = {
        {"Nowhere/Thing:CustomSplineFollower.currentIndex", "no object 'Nowhere/Thing' in any frame"},
        {"Track/Follower:PlayerMovement.canMove", "'Track/Follower' never had a PlayerMovement"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.watch);
        TempDir dir;
        const auto r = runThrong(
            "simulate 1 --seconds 1 --watch " + quoted(c.watch) + " --report " + quoted((dir / "r.json").string()),
            dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--watch '" + c.watch + "': "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(dir / "r.json"));
    }
}

TEST(SimulateCommand, AWatchOnWhatALaterLoadBringsSamplesNullUntilItComes) {
    // From the core scene the level, and its follower, come 0.1 s in.
    TempDir dir;
    const std::string watch = "Track/Follower:CustomSplineFollower.currentIndex";
    const auto r =
        runThrong("simulate 0 --seconds 1 --watch " + watch + " --report " + quoted((dir / "r.json").string()), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const Json samples = readJson(dir / "r.json")["watches"][watch];
    // Going from null to 1 counts as a change, so there are two entries for 60 frames; frames that
    // leave the value alone add none.
    ASSERT_EQ(samples.size(), 2u) << samples.dump();
    EXPECT_EQ(samples[0], Json::parse("[0, null]"));
    EXPECT_EQ(samples[1][1], 1);
}

// Each command is run with and without --verbose. The data folder is passed in so that the broken
// settings file is the one read and the log lands where the test can find it.
TEST(SimulateCommand, TheConsoleShowsWarningsTheLogFileEveryLineAndVerboseShowsAllOnTheConsole) {
    // The follower's progress line is logged at info every frame of a level;
    // a damaged settings file gives a warning.
    const struct {
        std::string command;
        bool verbose;
    } cases[] = {
        {"simulate 1", false},
        {"simulate 1", true},
        {"play --headless", false},
        {"play --headless", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + (c.verbose ? " --verbose" : ""));
        TempDir dir;
        const auto data = dir / "data";
        std::filesystem::create_directories(data);
        writeText(data / "settings.json", "{not json");
        const auto r = runThrong(
            c.command + " --seconds 2 --data-dir " + quoted(data.string()) + (c.verbose ? " --verbose" : ""), dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("[warning] settings:"), std::string::npos) << r.err;
        // Compares two booleans: the info line must be on stderr with --verbose and absent without
        // it. The failure text is cut to 2000 characters because the line comes once a frame.
        EXPECT_EQ(r.err.find("totalValueis") != std::string::npos, c.verbose) << r.err.substr(0, 2000);
        const std::string log = readText(data / "throng.log");
        EXPECT_NE(log.find("totalValueis"), std::string::npos);
        EXPECT_NE(log.find("[warning] settings:"), std::string::npos);
    }
}

TEST(SimulateCommand, AWatchRecordsTheStartAndEachChangeAtFrameEnds) {
    TempDir dir;
    const std::string watchArg = "Track/Follower:CustomSplineFollower.currentIndex";
    const auto r = runThrong("simulate scenes/demo.json --seconds 40 --input " +
                                 quoted(traceFixture("tap.json").string()) + " --watch " + watchArg + " --report " +
                                 quoted((dir / "r.json").string()) + " --dump " + quoted((dir / "d.json").string()),
                             dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const Json samples = readJson(dir / "r.json")["watches"][watchArg];
    ASSERT_GE(samples.size(), 2u) << samples.dump();
    EXPECT_EQ(samples[0], Json::parse("[0, 1]"));
    for (std::size_t i = 1; i < samples.size(); ++i) {
        SCOPED_TRACE(samples[i].dump());
        const double t = samples[i][0].get<double>();
        EXPECT_GT(t, samples[i - 1][0].get<double>());
        EXPECT_GT(t, 0.5);                              // nothing moves before the tap
        // A time of 0.55 s gives 33 and passes, while 0.51 s gives 30.6 and fails. The tolerance
        // absorbs the rounding left by a frame length of 1/60, which no double holds exactly.
        EXPECT_NEAR(t * 60, std::round(t * 60), 1e-6);  // a frame's end time
        // Steps of exactly one: had the index moved by two within a frame, the sample at that
        // frame's end would show the jump and fail.
        EXPECT_EQ(samples[i][1].get<int>(), samples[i - 1][1].get<int>() + 1);
    }
    // The run ends past the last sample, so the watch saw the last index.
    int sampleCount = -1;
    // Kept in a named variable because the loop holds a reference into it; looping over a member
    // of a temporary would leave that reference dangling.
    const Json dump = readJson(dir / "d.json");
    // sampleCount stays -1 if the follower is not in the dump, and then the last check fails.
    // Reading components[0] relies on the spline follower being the object's first component.
    for (const Json& o : dump["objects"])
        if (o["path"] == "Track/Follower")
            sampleCount = static_cast<int>(o["components"][0]["fields"]["allPoints"].size());
    // The index starts at 1 and ends equal to the number of points, one past the last valid
    // position: 7 points would end at 7.
    EXPECT_EQ(samples.back()[1].get<int>(), sampleCount);
}

}  // namespace
}  // namespace throng::test
