// A level that asks for the display's feedback: the first level with the
// cues it ships with taken out and one put in where a case asks for it,
// played under the game's own core scene. A big gain
// brings praise words over the crowd, a loss of most of it the danger flash;
// small changes bring neither, and the level without the cue shows nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "crowd/FormationManager.h"
#include "flow/FlowGame.h"
#include "flow/GameplayUiFeedback.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "run/PlayerMovement.h"
#include "support/TempDir.h"
#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

const char* const kHolder = "Root/Canvas/Hud/Feedback";
const char* const kCrowd = "Track/Follower/Leader/PlayerCrowd";

// Takes the cues out of a level's objects, so a case has only the one it
// asks for.
void dropCues(nlohmann::ordered_json& objects) {
    for (auto& o : objects) {
        if (o.contains("components")) {
            auto& cs = o["components"];
            for (auto it = cs.begin(); it != cs.end();) it = (*it)["type"] == "FeedbackCue" ? cs.erase(it) : it + 1;
        }
        if (o.contains("children")) dropCues(o["children"]);
    }
}

// Level 1 as shipped, with one cue watching its player's crowd or none.
struct CuedLevel : FlowGame {
    explicit CuedLevel(bool withCue) : FlowGame(THRONG_TEST_ASSETS) {
        nlohmann::ordered_json level = readJson(std::filesystem::path(THRONG_TEST_ASSETS) / "scenes/level1.json");
        dropCues(level["objects"]);
        if (withCue)
            level["objects"].push_back({{"name", "Feedback"},
                                        {"components",
                                         {{{"type", "FeedbackCue"},
                                           {"fields",
                                            {{"crowd", std::string(kCrowd) + "#FormationManager"},
                                             {"praiseGain", 10},
                                             {"dangerShare", 0.5},
                                             {"window", 1.0}}}}}}});
        writeText(dir / "level.json", level.dump(1));
        scenes.playLevelFile(dir / "level.json");
        startUp();
        for (int i = 0; i < 120 && !PlayerMovement::instance(world); ++i) world.runFrame(kFrameDt);
        if (!PlayerMovement::instance(world)) throw std::runtime_error("the level did not start");
        runFor(0.5);
    }
    TempDir dir;

    FormationManager& crowd() { return component<FormationManager>(kCrowd); }
    int shown(const std::vector<std::string>& names) {
        int n = 0;
        for (const Object* o : at(kHolder).children())
            for (const std::string& name : names)
                if (o->name() == name && !o->isTemplate() && !o->isDestroyed()) ++n;
        return n;
    }
    int praise() { return shown({"Praise1", "Praise2", "Praise3"}); }
    int danger() { return shown({"Danger"}); }
};

TEST(FeedbackCue, ABigGainBringsPraiseAndALossOfMostTheDangerFlashSmallChangesNeither) {
    const struct {
        const char* name;
        int gain;     // runners added, or
        float share;  // the share of the crowd taken
        bool cue;
        int praise, danger;
    } cases[] = {
        {"a gain of 20", 20, 0, true, 1, 0},
        {"a gain of 40: still one", 40, 0, true, 1, 0},
        {"a gain of 5", 5, 0, true, 0, 0},
        {"four fifths lost", 0, 0.8f, true, 0, 1},
        {"a quarter lost", 0, 0.25f, true, 0, 0},
        {"a gain of 20 without a cue", 20, 0, false, 0, 0},
        {"four fifths lost without a cue", 0, 0.8f, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CuedLevel g(c.cue);
        EXPECT_EQ(g.praise() + g.danger(), 0) << "nothing at the start of the level";
        if (c.share > 0) {
            // The level starts with one runner: grow it first, and let that
            // gain's praise go.
            g.crowd().spawnXNumberOfCrowd(20);
            g.runFor(3.0);
            ASSERT_EQ(g.praise() + g.danger(), 0);
        }
        const int size = g.crowd().retunrnTheSize();
        if (c.gain > 0) {
            g.crowd().spawnXNumberOfCrowd(c.gain);
        } else {
            g.crowd().destroyXNumberOfCrowd(static_cast<int>(std::lround(static_cast<float>(size) * c.share)));
        }
        g.runFor(1.2);
        EXPECT_EQ(g.praise(), c.praise);
        EXPECT_EQ(g.danger(), c.danger);
    }
}

TEST(FeedbackCue, ThePraiseStandsOverTheCrowd) {
    CuedLevel g(true);
    g.crowd().spawnXNumberOfCrowd(20);
    g.runFor(1.0);
    const Object* shown = nullptr;
    for (const Object* o : g.at(kHolder).children())
        if (o->name().rfind("Praise", 0) == 0 && !o->isTemplate()) shown = o;
    ASSERT_NE(shown, nullptr);
    // Where the crowd now is on the screen, within the little it moved since.
    const Camera* camera = g.at("Track/Follower").getComponentInChildren<Camera>();
    ASSERT_NE(camera, nullptr);
    const Vec3 over = camera->worldToViewportPoint(g.at(kCrowd).position() + Vec3(0, 2, 0));
    const UiRect& rect = *shown->getComponent<UiRect>();
    EXPECT_NEAR(rect.anchorMin.x, over.x, 0.05);
    EXPECT_NEAR(rect.anchorMin.y, over.y, 0.05);
}

}  // namespace
}  // namespace throng::test
