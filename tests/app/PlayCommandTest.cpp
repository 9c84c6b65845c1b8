// `throng play`'s own errors: asked for what it cannot do, it says so and
// exits 2 rather than playing something else.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

TEST(PlayCommand, WithNoDisplayItSaysSoInsteadOfPlayingUnseen) {
    TempDir dir;
    // No display and no driver asked for: SDL would fall back to a driver
    // that shows nothing.
    const auto r = runThrong("play --seconds 1 --data-dir " + quoted((dir / "data").string()), dir,
                             "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    if (r.status == 0) GTEST_SKIP() << "a display was found here after all";
    EXPECT_EQ(r.status, 2);
    // SDL may find no video driver at all, or only one that shows nothing.
    EXPECT_TRUE(r.err.find("no display") != std::string::npos || r.err.find("no video device") != std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

TEST(PlayCommand, BadArgumentsExitTwoNamingWhatIsWrong) {
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"play --headless --input no-such-trace.json", "no-such-trace.json"},
        {"play --window 540by960", "--window '540by960'"},
        {"play --screenshot a.png --screenshot b.png --at 1 --at 2 --at 3", "one --at for each --screenshot"},
        {"play --headless no-such-level.json", "no-such-level.json"},
        {"play --headless --level no-such-level.json", "no-such-level.json"},
        {"play --headless --level ../../level.json", "leaves the assets folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        TempDir dir;
        const auto r = runThrong(c.args, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(PlayCommand, TellsWhereTheLeaderGoesOnlyWhileItGoes) {
    TempDir dir;
    // Waiting on the start panel: the leader goes nowhere.
    writeText(dir / "idle.json", "[]");
    const auto idle = runThrong("play --headless --seconds 12 --input " + quoted((dir / "idle.json").string()), dir);
    ASSERT_EQ(idle.status, 0) << idle.err;
    EXPECT_NE(idle.out.find("level1 loaded"), std::string::npos) << idle.out;
    EXPECT_EQ(idle.out.find("leader at"), std::string::npos) << idle.out;
    EXPECT_EQ(idle.out.find("the run starts"), std::string::npos) << idle.out;
    // The demo wins level 1: the run starts once, the tower climbs once.
    const auto demo = runThrong("play --headless --seconds 31", dir);
    ASSERT_EQ(demo.status, 0) << demo.err;
    EXPECT_EQ(count(demo.out, "the run starts"), 1u) << demo.out;
    EXPECT_EQ(count(demo.out, "the tower climbs the stairs"), 1u) << demo.out;
    EXPECT_GT(count(demo.out, "leader at"), 5u) << demo.out;
}

// "  6.13 s  level lost" for each end of a run: what play's report hears, and
// what simulate's report recorded as the end screens' calls.
std::vector<std::string> endsTold(const std::string& out) {
    std::vector<std::string> ends;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.ends_with("level won") || line.ends_with("level lost")) ends.push_back(line);
    return ends;
}

std::vector<std::string> endsRecorded(const nlohmann::ordered_json& report) {
    std::vector<std::string> ends;
    for (const auto& c : report["calls"]) {
        if (c["facility"] != "screens") continue;
        char line[64];
        std::snprintf(line, sizeof line, "  %6.2f s  %s", c["t"].get<double>(),
                      c["call"] == "onWinningGame" ? "level won" : "level lost");
        ends.push_back(line);
    }
    return ends;
}

TEST(PlayCommand, TellsEachWinAndLossAtTheMomentTheGameRecordsIt) {
    const struct {
        const char* scene;
        const char* trace;
        const char* seconds;
        std::size_t ends;
    } cases[] = {
        {"0", "session-loss-then-retry.json", "80", 2},  // a loss, then the tower running out: a win
        {"1", "level1-good-run.json", "40", 1},          // the leader on the podium
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        TempDir dir;
        const std::string run =
            std::string(c.scene) + " --seconds " + c.seconds + " --input " + quoted(traceFixture(c.trace).string());
        const auto played = runThrong("play --headless " + run, dir);
        ASSERT_EQ(played.status, 0) << played.err;
        const auto report = dir / "report.json";
        const auto simulated = runThrong("simulate " + run + " --report " + quoted(report.string()), dir);
        ASSERT_EQ(simulated.status, 0) << simulated.err;
        const std::vector<std::string> recorded = endsRecorded(readJson(report));
        EXPECT_EQ(recorded.size(), c.ends);
        EXPECT_EQ(endsTold(played.out), recorded) << played.out;
    }
}

}  // namespace
}  // namespace throng::test
