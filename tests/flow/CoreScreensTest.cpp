// The game's own core scene around a level: the saved diamond total on the
// screen through a level and its payout, the win card going as the reward
// flies, and the screens' sounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/CoreLoopUi.h"
#include "flow/FlowGame.h"
#include "level_objects/DiamondsInLevelManager.h"
#include "level_objects/LevelRewardManager.h"
#include "platform/ui/Widgets.h"
#include "run/PlayerMovement.h"

namespace throng::test {
namespace {

const char* const kTotal = "Root/Canvas/TotalDiamonds";

struct CoreGame : FlowGame {
    CoreGame() : FlowGame(THRONG_TEST_ASSETS) {}

    // A later start (level 1 named, nothing written at start-up) with
    // `diamonds` saved.
    void startWith(int diamonds) {
        for (const auto& [key, value] : std::vector<std::pair<std::string, int>>{
                 {"start", 1}, {"CURRENTLEVEL", 1}, {"NEXTLEVEL", 2}, {"SCENEX", 1}, {"DIAMONDS", diamonds}})
            store().setInt(key, value);
        startUp();
    }
    // Frames until a level's leader exists; false after 2 s without one.
    bool untilALevelPlays() {
        for (int i = 0; i < 120 && !PlayerMovement::instance(world); ++i) world.runFrame(kFrameDt);
        return static_cast<bool>(PlayerMovement::instance(world));
    }
    std::string total() { return component<UiText>(kTotal).text; }
    void press(const std::string& button) {
        atFrame(world, world.frameCount() + 1, [&] { component<UiButton>(button).click(); });
        world.runFrame(kFrameDt);
    }
    std::vector<std::string> clipsPlayed() {
        std::vector<std::string> out;
        for (const auto& r : callsOf(world, "audio", "playOneShot")) out.push_back(r.args[0].get<std::string>());
        return out;
    }
};

TEST(CoreScreens, TheSavedTotalShowsThroughTheLevelCountsUpAsTheRewardLandsAndCarriesOn) {
    CoreGame g;
    g.startWith(393);
    ASSERT_TRUE(g.untilALevelPlays());
    EXPECT_EQ(g.total(), "393") << "from the level's first frame";
    for (int i = 0; i < 7; ++i) DiamondsInLevelManager::instance(g.world)->increaseTheDiamondCount();
    LevelRewardManager::instance(g.world)->setTheCurrentMultiplayerValue(3, false);
    for (int i = 0; i < 60; ++i) {
        g.world.runFrame(kFrameDt);
        ASSERT_EQ(g.total(), "393") << "diamonds picked up are not saved until the payout";
    }

    CoreLoopUi::instance(g.world)->onWinningGame();
    g.runFor(2.1);
    ASSERT_TRUE(g.at("Root/Canvas/WinPanel").activeSelf());
    EXPECT_EQ(g.component<UiText>("Root/Canvas/WinPanel/Card/Reward/Collected").text, "+21");
    EXPECT_EQ(g.total(), "393");

    // The payout: the counter follows the saved total up, landing by landing.
    g.press("Root/Canvas/WinPanel/NextButton");
    std::vector<int> shown{393};
    for (int i = 0; i < 600; ++i) {
        g.world.runFrame(kFrameDt);
        if (!PlayerMovement::instance(g.world)) break;  // the reload, at the end of this frame
        const int now = std::stoi(g.total());
        if (now != shown.back()) shown.push_back(now);
    }
    EXPECT_EQ(g.store().getInt("DIAMONDS"), 414);
    EXPECT_EQ(shown.back(), 414);
    EXPECT_GE(shown.size(), 4u) << "it counts up as they land, not in one jump";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));

    // The next level, under the core scene's fresh root.
    ASSERT_TRUE(g.untilALevelPlays());
    EXPECT_EQ(g.total(), "414");
}

TEST(CoreScreens, WhenTheRewardFliesTheWholeCardGoesAndOnlyTheDimmedSceneStays) {
    CoreGame g;
    g.startWith(0);
    ASSERT_TRUE(g.untilALevelPlays());
    DiamondsInLevelManager::instance(g.world)->increaseTheDiamondCount();
    CoreLoopUi::instance(g.world)->onWinningGame();
    g.runFor(2.1);
    g.press("Root/Canvas/WinPanel/NextButton");

    Object& panel = g.at("Root/Canvas/WinPanel");
    ASSERT_TRUE(panel.activeInHierarchy());
    std::vector<std::string> stillShown;
    std::vector<const Object*> open(panel.children().begin(), panel.children().end());
    while (!open.empty()) {
        const Object* o = open.back();
        open.pop_back();
        if (!o->activeInHierarchy()) continue;
        if (o->getComponent<UiImage>() || o->getComponent<UiText>()) stillShown.push_back(g.world.pathOf(*o));
        open.insert(open.end(), o->children().begin(), o->children().end());
    }
    EXPECT_EQ(stillShown, std::vector<std::string>{}) << "nothing of the card waits for the reload";
}

TEST(CoreScreens, TheDeathPanelSoundsAsItShowsAndEachPanelsButtonClicks) {
    const struct {
        const char* name;
        bool win;
        const char* button;
        std::vector<std::string> asShown;  // clips played by the screens as the panel shows
    } cases[] = {
        {"win panel", true, "Root/Canvas/WinPanel/NextButton", {}},
        {"death panel", false, "Root/Canvas/DeathPanel/RetryButton", {"lose"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoreGame g;
        g.startWith(0);
        ASSERT_TRUE(g.untilALevelPlays());
        g.world.calls().clear();
        if (c.win)
            CoreLoopUi::instance(g.world)->onWinningGame();
        else
            CoreLoopUi::instance(g.world)->onLoosingGame();
        g.runFor(2.2);
        EXPECT_EQ(g.clipsPlayed(), c.asShown);
        g.world.calls().clear();
        g.press(c.button);
        EXPECT_EQ(g.clipsPlayed(), std::vector<std::string>{"click"});
    }
}

}  // namespace
}  // namespace throng::test
