// Whole sessions through the core scene, from a fresh data folder: the saved
// progress after each level, the scenes played in turn, a retry after a loss,
// and progress kept from one run of the program to the next. The traces were
// recorded with tools/sessiongen.py.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

using Json = nlohmann::ordered_json;

struct Session {
    std::vector<std::string> started;  // game-started level labels, in order
    std::vector<int> scenesLoaded;     // build indexes of the level loads
    std::vector<Json> finished;        // game-finished args
    Json saved;                        // the settings file at the end
    // The saved values at the moment of each game-finished report.
    std::vector<std::map<std::string, int>> atFinish;
};

Session simulate(const std::string& trace, double seconds, const TempDir& dir, const std::string& dataDir) {
    const auto report = dir / ("report-" + std::to_string(static_cast<int>(seconds)) + ".json");
    std::string args = "simulate 0 --seconds " + std::to_string(seconds) + " --data-dir " + quoted(dataDir) +
                       " --report " + quoted(report.string());
    if (!trace.empty()) args += " --input " + quoted(traceFixture(trace).string());
    const auto r = runThrong(args, dir);
    if (r.status != 0) throw std::runtime_error("throng simulate failed:\n" + r.err);
    Session s;
    std::map<std::string, int> store;
    const Json rep = readJson(report);  // kept: the loop walks into it
    for (const Json& c : rep["calls"]) {
        if (c["facility"] == "store") store[c["args"][0]] = c["args"][1];
        if (c["facility"] == "analytics" && c["call"] == "gameStarted") s.started.push_back(c["args"][0]);
        if (c["facility"] == "analytics" && c["call"] == "gameFinished") {
            s.finished.push_back(c["args"]);
            s.atFinish.push_back(store);
        }
        if (c["facility"] == "scene" && c["call"] == "loadSceneAsync") s.scenesLoaded.push_back(c["args"][0]);
    }
    s.saved = readJson(std::filesystem::path(dataDir) / "settings.json");
    return s;
}

TEST(Session, WinningLevelsOneToFiveThenGoesOnToSceneTwoAsLevelSix) {
    TempDir dir;
    const Session s = simulate("session-six-wins.json", 205, dir, (dir / "data").string());
    // The sixth win's button starts level 7 on scene 3 before the run ends.
    EXPECT_EQ(s.started,
              (std::vector<std::string>{"Level1", "Level2", "Level3", "Level4", "Level5", "Level6", "Level7"}));
    EXPECT_EQ(s.scenesLoaded, (std::vector<int>{1, 2, 3, 4, 5, 2, 3}));
    ASSERT_EQ(s.finished.size(), 6u);
    const int scenex[] = {2, 3, 4, 5, 2, 3};
    int diamonds = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("win " + std::to_string(i + 1));
        EXPECT_EQ(s.finished[i][0], true);
        // Reported after the advance: winning level n reports level n + 1.
        EXPECT_EQ(s.finished[i][2], "Level" + std::to_string(i + 2));
        EXPECT_EQ(s.atFinish[i].at("CURRENTLEVEL"), static_cast<int>(i) + 2);
        EXPECT_EQ(s.atFinish[i].at("NEXTLEVEL"), static_cast<int>(i) + 3);
        EXPECT_EQ(s.atFinish[i].at("SCENEX"), scenex[i]);
        // The diamonds of the level before landed before this one ended.
        EXPECT_GE(s.atFinish[i].at("DIAMONDS"), diamonds);
        diamonds = s.atFinish[i].at("DIAMONDS");
    }
    EXPECT_EQ(s.saved["CURRENTLEVEL"], 7);
    EXPECT_EQ(s.saved["SCENEX"], 3);
    EXPECT_GT(s.saved["DIAMONDS"].get<int>(), diamonds);
}

TEST(Session, ALossAndARetryReplayTheSameLevelWithTheSameNumber) {
    TempDir dir;
    const Session s = simulate("session-loss-then-retry.json", 80, dir, (dir / "data").string());
    ASSERT_GE(s.started.size(), 2u);
    EXPECT_EQ(s.started[0], "Level1");
    EXPECT_EQ(s.started[1], "Level1");
    EXPECT_EQ(s.scenesLoaded[0], 1);
    EXPECT_EQ(s.scenesLoaded[1], 1);
    ASSERT_GE(s.finished.size(), 1u);
    EXPECT_EQ(s.finished[0], (Json::array({false, 0, "Level1"})));
    EXPECT_EQ(s.atFinish[0].at("CURRENTLEVEL"), 1);
    EXPECT_EQ(s.atFinish[0].at("DIAMONDS"), 0);  // the retry button pays nothing
}

TEST(Session, ProgressIsKeptFromOneRunOfTheProgramToTheNext) {
    TempDir dir;
    const std::string data = (dir / "data").string();
    const Session first = simulate(std::string(THRONG_TEST_ASSETS) + "/traces/first-win.json", 40, dir, data);
    EXPECT_EQ(first.saved["CURRENTLEVEL"], 2);
    EXPECT_EQ(first.saved["SCENEX"], 2);
    const int diamonds = first.saved["DIAMONDS"];
    EXPECT_GT(diamonds, 0);

    const Session second = simulate("", 3, dir, data);
    EXPECT_EQ(second.started, (std::vector<std::string>{"Level2"}));
    EXPECT_EQ(second.scenesLoaded, (std::vector<int>{2}));
    EXPECT_EQ(second.saved["DIAMONDS"], diamonds);
}

}  // namespace
}  // namespace throng::test
