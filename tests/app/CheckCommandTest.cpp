// `throng check`: the level checker's verdict, its table and its JSON. A
// level nothing can win must fail the check, the table and the JSON must
// say the same, and the seeded runs must give the same figures every time,
// however many threads play them.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

using Json = nlohmann::ordered_json;

// Few runs: what is checked here is the verdict and the reporting, not
// the search's reach.
const std::string kFewRuns = " --plans 6 --first-timers 4";
const std::string kTwoThreads = " --threads 2";

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Level 1 with a start gate that takes every runner and a leader that
// cannot swerve past it: no strategy can win it.
std::filesystem::path writeUnwinnableLevel(const TempDir& dir) {
    Json level = Json::parse(readText(std::filesystem::path(THRONG_TEST_ASSETS) / "scenes/level1.json"));
    bool gate = false, leader = false;
    std::function<void(Json&)> visit = [&](Json& o) {
        if (o.contains("components"))
            for (auto& c : o["components"]) {
                if (c["type"] == "MultiplayerPortal" && o["name"] == "GateStart") {
                    c["fields"]["isNegative"] = true;
                    c["fields"]["value"] = 999;
                    gate = true;
                }
                if (c["type"] == "PlayerMovement") {
                    c["fields"]["xMin"] = 0;
                    c["fields"]["xMax"] = 0;
                    leader = true;
                }
            }
        if (o.contains("children"))
            for (auto& child : o["children"]) visit(child);
    };
    for (auto& root : level["objects"]) visit(root);
    EXPECT_TRUE(gate && leader) << "level 1 no longer has the start gate or the leader this fixture changes";
    const auto file = dir / "unwinnable.json";
    std::ofstream(file) << level.dump(1);
    return file;
}

TEST(CheckCommand, ALevelNoStrategyWinsFailsTheCheck) {
    TempDir dir;
    const auto level = writeUnwinnableLevel(dir);
    const CommandResult r = runThrong("check " + quoted(level.string()) + kFewRuns + kTwoThreads + " --json", dir);
    ASSERT_EQ(r.status, 1) << r.err;
    const Json j = Json::parse(r.out);
    ASSERT_EQ(j["levels"].size(), 1u);
    EXPECT_FALSE(j["levels"][0]["winnable"].get<bool>());
    for (const auto& s : j["levels"][0]["strategies"]) {
        SCOPED_TRACE(s["strategy"].get<std::string>());
        EXPECT_EQ(s["won"], s["strategy"] == "first-timer" ? Json(0) : Json(false));
        EXPECT_EQ(s["crowdAtLine"], 0);
    }
    EXPECT_EQ(j["levels"][0]["difficulty"]["wonShare"], 0);
}

TEST(CheckCommand, NamesNoLevelBeyondTheBuildList) {
    TempDir dir;
    const struct {
        const char* arg;
        const char* says;
    } cases[] = {
        {"0", "there is no level 0 (the build list has levels 1 to 5)"},
        {"6", "there is no level 6 (the build list has levels 1 to 5)"},
        {"99999999999", "there is no level 99999999999"},
        {"no-such-level.json", "no-such-level.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        const CommandResult r = runThrong(std::string("check ") + c.arg + kFewRuns + kTwoThreads, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// The table's rows for level 1, the header's columns, and the JSON of the
// same check: the same figures, as the table rounds them.
TEST(CheckCommand, TableAndJsonAgreeOnAShippedLevel) {
    TempDir dir;
    const CommandResult table = runThrong("check 1" + kFewRuns + kTwoThreads, dir);
    ASSERT_EQ(table.status, 0) << table.err;
    const CommandResult json = runThrong("check 1 --json" + kFewRuns + kTwoThreads, dir);
    ASSERT_EQ(json.status, 0) << json.err;
    const Json j = Json::parse(json.out);

    const std::vector<std::string> lines = linesOf(table.out);
    ASSERT_GE(lines.size(), 6u) << table.out;
    EXPECT_EQ(wordsOf(lines[0]),
              (std::vector<std::string>{"level", "strategy", "outcome", "crowd", "multiplier", "diamonds", "seconds"}));
    const Json& level = j["levels"][0];
    EXPECT_EQ(level["level"], "scenes/level1.json");
    const std::vector<std::string> strategies = {"none", "greedy", "search", "first-timer"};
    ASSERT_EQ(level["strategies"].size(), strategies.size());
    for (std::size_t i = 0; i < strategies.size(); ++i) {
        SCOPED_TRACE(strategies[i]);
        const Json& s = level["strategies"][i];
        EXPECT_EQ(s["strategy"], strategies[i]);
        std::vector<std::string> w = wordsOf(lines[1 + i]);
        const bool mean = strategies[i] == "first-timer";
        // "4/4 won" is one outcome in two words.
        if (mean && w.size() == 8) w.erase(w.begin() + 3);
        ASSERT_EQ(w.size(), 7u) << lines[1 + i];
        EXPECT_EQ(w[0], "scenes/level1.json");
        EXPECT_EQ(w[1], strategies[i]);
        if (mean)
            EXPECT_EQ(w[2], std::to_string(s["won"].get<int>()) + "/" + std::to_string(s["runs"].get<int>()));
        else
            EXPECT_EQ(w[2], s["won"].get<bool>() ? "won" : "lost");
        EXPECT_DOUBLE_EQ(std::stod(w[3]), s["crowdAtLine"].get<double>());
        ASSERT_EQ(w[4][0], 'x');
        EXPECT_DOUBLE_EQ(std::stod(w[4].substr(1)), s["multiplier"].get<double>());
        EXPECT_DOUBLE_EQ(std::stod(w[5]), s["diamonds"].get<double>());
        EXPECT_GE(std::stod(w[6]), 0.0);
    }
    const Json& d = level["difficulty"];
    const std::string difficulty = "scenes/level1.json: difficulty " +
                                   std::to_string(std::lround(d["wonShare"].get<double>() * 100)) +
                                   "% of first-timer runs won";
    EXPECT_EQ(lines[5].rfind(difficulty, 0), 0u) << lines[5];
    EXPECT_TRUE(level["winnable"].get<bool>());
}

// Times aside, two checks agree to the last figure, on one thread or three.
TEST(CheckCommand, IsTheSameEveryTimeOnAnyNumberOfThreads) {
    TempDir dir;
    auto withoutTimes = [](Json j) {
        j.erase("seconds");
        for (auto& level : j["levels"])
            for (auto& s : level["strategies"]) s.erase("seconds");
        return j;
    };
    const CommandResult one = runThrong("check 2 --json --threads 1" + kFewRuns, dir);
    ASSERT_EQ(one.status, 0) << one.err;
    const CommandResult three = runThrong("check 2 --json --threads 3" + kFewRuns, dir);
    ASSERT_EQ(three.status, 0) << three.err;
    EXPECT_EQ(withoutTimes(Json::parse(one.out)), withoutTimes(Json::parse(three.out)));
}

}  // namespace
}  // namespace throng::test
