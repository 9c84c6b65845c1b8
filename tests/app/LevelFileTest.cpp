// A level file played on its own, as a level designer plays an edited copy:
// `simulate FILE`, `simulate 0 --level FILE` and play's `FILE` and
// `--level FILE` all play that file as the current level through the core
// scene, again after the restart that follows a win or a loss, and leave
// the player's saved progress as it was.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

using Json = nlohmann::ordered_json;

// A player well into the game: the saved level is scene 3.
constexpr const char* kSaved =
    R"({"BEST":0,"COLOR":6,"CURRENTLEVEL":7,"DIAMONDS":393,"NEXTLEVEL":8,"SCENEX":3,"SOUND":1,"VIBRATION":1,"start":1})";

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(LevelFile, PlaysThroughTheCoreSceneAgainAfterAWinOrALossAndLeavesSavedProgressAlone) {
    const struct {
        const char* name;
        std::string args;   // {file} is the edited level, {trace} the input
        std::string trace;  // level 1 from the core scene, to its end panel's button
        double seconds;
        bool lost;  // the first play ends in a loss (and the retry wins)
        std::size_t plays;
    } cases[] = {
        {"simulate FILE, a win", "simulate {file}", std::string(THRONG_TEST_ASSETS) + "/traces/first-win.json", 40,
         false, 2},
        {"simulate FILE, a loss, a retry and a win", "simulate {file}",
         traceFixture("session-loss-then-retry.json").string(), 80, true, 3},
        {"simulate 0 --level FILE", "simulate 0 --level {file}",
         std::string(THRONG_TEST_ASSETS) + "/traces/first-win.json", 40, false, 2},
        {"play FILE", "play --headless {file}", std::string(THRONG_TEST_ASSETS) + "/traces/first-win.json", 40, false,
         2},
        {"play --level FILE", "play --headless --level {file}",
         std::string(THRONG_TEST_ASSETS) + "/traces/first-win.json", 40, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // An edited copy of level 1, told apart by its name.
        const auto file = dir / "my-level.json";
        writeText(file, replaced(readText(std::filesystem::path(THRONG_TEST_ASSETS) / "scenes/level1.json"),
                                 R"("name": "level1")", R"("name": "my-level")"));
        std::filesystem::create_directories(dir / "data");
        writeText(dir / "data/settings.json", kSaved);
        const auto dump = dir / "dump.json";
        const auto r = runThrong(replaced(c.args, "{file}", quoted(file.string())) + " --input " + quoted(c.trace) +
                                     " --seconds " + std::to_string(c.seconds) + " --data-dir " +
                                     quoted((dir / "data").string()) + " --dump " + quoted(dump.string()),
                                 dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readText(dir / "data/settings.json"), kSaved);
        // The level was played to its end, and after the panel's button the
        // same file again, not the saved scene 3 nor level 1's next.
        const std::string analytics = readText(dir / "data/analytics.jsonl");
        EXPECT_EQ(count(analytics, R"("event":"gameStarted")"), c.plays) << analytics;
        EXPECT_EQ(count(analytics, R"("completed":false)"), c.lost ? 1u : 0u) << analytics;
        EXPECT_EQ(count(analytics, R"("completed":true)"), 1u) << analytics;
        std::set<std::string> scenes;
        const Json state = readJson(dump);
        for (const Json& o : state["objects"]) scenes.insert(o["scene"].get<std::string>());
        EXPECT_EQ(scenes, (std::set<std::string>{"core", "my-level"}));
        if (c.args.rfind("simulate", 0) == 0) {
            // The summary names what was played.
            const std::string played =
                "played " + file.string() + " x" + std::to_string(c.plays) + " through the core scene";
            EXPECT_NE(r.out.find(played), std::string::npos) << r.out;
        } else {
            EXPECT_NE(r.out.find("Playing " + file.string() + " as the current level"), std::string::npos) << r.out;
            EXPECT_EQ(count(r.out, "my-level loaded"), c.plays) << r.out;
        }
    }
}

}  // namespace
}  // namespace throng::test
