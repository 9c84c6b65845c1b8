/*
 * Reports game starts and finishes through a world's analytics facility and checks the three
 * places each one lands: a JSON line in the opened file, an info line in the log and a call record
 * in the world. The file outlives the world that wrote it, while the records start afresh with
 * each world. Frames are stepped between reports so that the time and frame stamps differ.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/analytics/Analytics.h"
#include "support/CapturedLog.h"
#include "support/Frames.h"
#include "support/TempDir.h"

namespace throng::test {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// A line that is not valid JSON, a blank one included, makes parse throw and so fails the calling
// test.
std::vector<Json> jsonLines(const fs::path& file) {
    std::vector<Json> out;
    std::istringstream in(readText(file));
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
}

TEST(Analytics, EachReportIsAppendedAsOneLineLoggedAndRecorded) {
    TempDir dir;
    // The test does not create "data" itself, so open has to.
    const fs::path file = dir / "data" / "analytics.jsonl";
    {
        // A line from an earlier run stays.
        World world;
        Analytics::of(world).open(file);
        Analytics::of(world).gameStarted("Level1");
    }
    // Capture starts after the earlier run, so its report is not among the three info lines
    // counted below.
    CapturedLog log;
    World world;
    auto& analytics = Analytics::of(world);
    analytics.open(file);
    // Six steps of 0.25 give t 1.5 at frame 6, and two more give 2.0 at frame 8. A quarter is
    // exact in binary, so the stamps can be compared for equality.
    stepFrames(world, 6, 0.25);
    analytics.gameStarted("Level3");
    stepFrames(world, 2, 0.25);
    analytics.gameFinished(true, 0, "Level4");
    analytics.gameFinished(false, 7, "Level4");

    const auto lines = jsonLines(file);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (Json{{"t", 0}, {"frame", 0}, {"event", "gameStarted"}, {"level", "Level1"}}));
    EXPECT_EQ(lines[1], (Json{{"t", 1.5}, {"frame", 6}, {"event", "gameStarted"}, {"level", "Level3"}}));
    EXPECT_EQ(lines[2], (Json{{"t", 2.0},
                              {"frame", 8},
                              {"event", "gameFinished"},
                              {"completed", true},
                              {"score", 0},
                              {"level", "Level4"}}));
    EXPECT_EQ(lines[3], (Json{{"t", 2.0},
                              {"frame", 8},
                              {"event", "gameFinished"},
                              {"completed", false},
                              {"score", 7},
                              {"level", "Level4"}}));

    const auto& calls = world.calls().records();
    ASSERT_EQ(calls.size(), 3u);
    // The braces build JSON arrays, so {"Level3"} is an array of one. Arguments hold just the
    // values passed, without event name or stamps.
    const struct {
        const char* call;
        Json args;
        double t;
    } expected[] = {{"gameStarted", {"Level3"}, 1.5},
                    {"gameFinished", {true, 0, "Level4"}, 2.0},
                    {"gameFinished", {false, 7, "Level4"}, 2.0}};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(expected[i].call);
        EXPECT_EQ(calls[i].facility, "analytics");
        EXPECT_EQ(calls[i].call, expected[i].call);
        EXPECT_EQ(calls[i].target, "");
        EXPECT_EQ(calls[i].args, expected[i].args);
        EXPECT_NEAR(calls[i].t, expected[i].t, 1e-9);
    }

    const auto info = log.at(spdlog::level::info);
    ASSERT_EQ(info.size(), 3u);
    // The indexes differ by one because the file still begins with the earlier run's line.
    EXPECT_EQ(info[1], "analytics: " + lines[2].dump());
}

TEST(Analytics, WithoutAWritableFileReportsAreStillLoggedAndRecorded) {
    TempDir dir;
    // A plain file where a directory is needed makes the path below it impossible to create.
    writeText(dir / "blocker", "");
    const struct {
        const char* name;
        bool open;
    } cases[] = {{"never opened", false}, {"cannot be made", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        World world;
        auto& analytics = Analytics::of(world);
        if (c.open) analytics.open(dir / "blocker" / "analytics.jsonl");
        analytics.gameStarted("Level2");
        analytics.gameFinished(false, 0, "Level2");
        EXPECT_EQ(world.calls().records().size(), 2u);
        EXPECT_EQ(log.at(spdlog::level::info).size(), 2u);
        // The failed open gives the one warning; the two reports after it add none.
        EXPECT_EQ(log.warnings().size(), c.open ? 1u : 0u);
    }
}

}  // namespace
}  // namespace throng::test
