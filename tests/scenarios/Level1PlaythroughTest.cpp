// The full first level played headless through `throng simulate` with
// recorded steering: a good run, one that runs out on the stairs, a poor one
// and a losing one. Started on its
// own, the level goes through the core scene first (a fresh data folder
// names level 1), which the traces allow for. Each is checked
// on what a player would see: the outcome, the crowd at the ending line, the
// multiplier reached and the diamonds counted, read from the dump and the
// report. The traces steer by time, so retuning the level may mean
// re-recording them.

#include <gtest/gtest.h>

#include <string>

#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

using Json = nlohmann::ordered_json;

const char* kCrowd = "Track/Follower/Leader/PlayerCrowd:FormationManager.currentSizeOfCrowd";
const char* kLine = "Track/Follower/Leader:PlayerMovement.hasReachedEndingLine";

struct Outcome {
    std::string screen;  // "onWinningGame", "onLoosingGame" or empty
    double screenAt = -1;
    bool reachedLine = false;
    int crowdAtLine = -1;
    int multiplier = 0;
    int diamonds = 0;
    bool onPodium = false;
};

const Json& fieldsOf(const Json& dump, const std::string& path, const std::string& type) {
    for (const Json& o : dump["objects"])
        if (o["path"] == path)
            for (const Json& c : o["components"])
                if (c["type"] == type) return c["fields"];
    throw std::runtime_error("no " + type + " on " + path);
}

Outcome play(const std::string& trace) {
    TempDir dir;
    const auto dump = dir / "dump.json", report = dir / "report.json";
    const auto r = runThrong("simulate 1 --seconds 45 --input " + quoted(traceFixture(trace).string()) + " --dump " +
                                 quoted(dump.string()) + " --report " + quoted(report.string()) + " --watch " + kCrowd +
                                 " --watch " + kLine,
                             dir);
    if (r.status != 0) throw std::runtime_error("throng simulate failed:\n" + r.err);
    const Json d = readJson(dump), rep = readJson(report);
    Outcome o;
    for (const Json& c : rep["calls"])
        if (c["facility"] == "screens" && o.screen.empty()) {
            o.screen = c["call"];
            o.screenAt = c["t"];
        }
    double lineAt = -1;
    for (const Json& s : rep["watches"][kLine])
        if (s[1] == true) lineAt = s[0];
    o.reachedLine = lineAt >= 0;
    if (o.reachedLine)
        for (const Json& s : rep["watches"][kCrowd])
            if (s[0].get<double>() <= lineAt && s[1].is_number()) o.crowdAtLine = s[1];
    o.multiplier = fieldsOf(d, "Managers/LevelReward", "LevelRewardManager")["currentX"];
    o.diamonds = fieldsOf(d, "Managers/Diamonds", "DiamondsInLevelManager")["totalDiamonds"];
    o.onPodium = fieldsOf(d, "Track/Follower/Leader", "PlayerMovement")["hasWon"];
    return o;
}

TEST(Level1, AGoodRunGrowsTheCrowdAndClimbsAllTheWayToThePodium) {
    const Outcome o = play("level1-good-run.json");
    EXPECT_EQ(o.screen, "onWinningGame");
    EXPECT_TRUE(o.reachedLine);
    EXPECT_GE(o.crowdAtLine, 30);
    EXPECT_EQ(o.multiplier, 10);
    EXPECT_TRUE(o.onPodium);
    EXPECT_GE(o.diamonds, 10);
}

TEST(Level1, ASmallerTowerRunsOutOnTheStairsAndWinsThere) {
    const Outcome o = play("level1-stairs-run.json");
    EXPECT_EQ(o.screen, "onWinningGame");
    EXPECT_TRUE(o.reachedLine);
    EXPECT_FALSE(o.onPodium);
    EXPECT_GE(o.multiplier, 3);
    EXPECT_LT(o.multiplier, 10);
}

TEST(Level1, APoorRunWinsAtALowStep) {
    const Outcome o = play("level1-poor-run.json");
    EXPECT_EQ(o.screen, "onWinningGame");
    EXPECT_TRUE(o.reachedLine);
    EXPECT_GT(o.crowdAtLine, 0);
    EXPECT_LE(o.crowdAtLine, 8);
    EXPECT_LE(o.multiplier, 2);
    EXPECT_FALSE(o.onPodium);
}

TEST(Level1, SteeringIntoLossesAndTrapsLosesBeforeTheLine) {
    const Outcome o = play("level1-losing-run.json");
    EXPECT_EQ(o.screen, "onLoosingGame");
    EXPECT_FALSE(o.reachedLine);
    EXPECT_EQ(o.multiplier, 1);
    EXPECT_LT(o.screenAt, 20.0);
}

}  // namespace
}  // namespace throng::test
