// Advancing the saved progress after a win, and the level label.

#include <gtest/gtest.h>

#include <limits>

#include "flow/FlowGame.h"
#include "flow/LevelLoader.h"
#include "flow/LevelingSystem.h"

namespace throng::test {
namespace {

// One win: the saved scene before it, how many levels the loader has, and the saved scene expected
// afterwards.
struct WinCase {
    int sceneBefore;
    int totalLevels;
    int sceneAfter;
};
// gtest finds this by its name and argument type and uses it to print the parameter when a case
// fails.
void PrintTo(const WinCase& c, std::ostream* os) { *os << "SCENEX " << c.sceneBefore << " of " << c.totalLevels; }

class SceneCycle : public ::testing::TestWithParam<WinCase> {};

// The scene goes up by one until it reaches the total, then returns to 2, never to 1: with five
// levels 4 gives 5 and 5 gives 2, and with two levels 2 gives 2 again.
TEST_P(SceneCycle, AWinMovesToTheNextSceneAndWrapsToTheSecondAfterTheLast) {
    const WinCase& c = GetParam();
    World w;
    SettingsStore& store = SettingsStore::of(w);
    store.setInt("start", 1);
    store.setInt("CURRENTLEVEL", 9);
    store.setInt("NEXTLEVEL", 10);
    store.setInt("COLOR", 3);
    store.setInt("SCENEX", c.sceneBefore);
    Object& root = w.createObject("Common");
    root.addComponent<LevelLoader>().totalLevels = c.totalLevels;
    auto& progress = root.addComponent<LevelingSystem>();

    progress.UpdateSavedKeys();
    EXPECT_EQ(store.getInt("SCENEX"), c.sceneAfter);
    EXPECT_EQ(store.getInt("CURRENTLEVEL"), 10) << "the number shown keeps counting";
    EXPECT_EQ(store.getInt("NEXTLEVEL"), 11);
    EXPECT_EQ(store.getInt("COLOR"), 4);
    // The label is built from the number after the win, 10, and not from the scene, which has
    // wrapped in some of the cases.
    EXPECT_EQ(LevelingSystem::levelLabel(w), "Level10");
}

INSTANTIATE_TEST_SUITE_P(SavedProgress, SceneCycle,
                         ::testing::Values(WinCase{1, 5, 2}, WinCase{4, 5, 5}, WinCase{5, 5, 2}, WinCase{2, 2, 2}));

// Counters stop at the 32-bit top instead of wrapping negative.
TEST(SavedProgress, AWinAtTheTopKeepsTheCountersThere) {
    constexpr int top = std::numeric_limits<int>::max();
    const struct {
        int current, next, color, scene;
        int currentAfter, nextAfter, colorAfter, sceneAfter;
    } cases[] = {
        {top - 1, top, 4, 3, top, top, 5, 4},
        {top, top, top, 5, top, top, top, 2},
        {7, 8, 1, top, 8, 9, 2, 2},  // a scene far past the last, as debug play may leave it
    };
    // Each counter stops on its own: in the first row the next level is already at the top and
    // stays there while the colour still goes from 4 to 5. The scene wraps instead of stopping, so
    // even the largest value gives 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "CURRENTLEVEL " << c.current << ", COLOR " << c.color << ", SCENEX " << c.scene);
        World w;
        SettingsStore& store = SettingsStore::of(w);
        store.setInt("start", 1);
        store.setInt("CURRENTLEVEL", c.current);
        store.setInt("NEXTLEVEL", c.next);
        store.setInt("COLOR", c.color);
        store.setInt("SCENEX", c.scene);
        Object& root = w.createObject("Common");
        root.addComponent<LevelLoader>().totalLevels = 5;
        root.addComponent<LevelingSystem>().UpdateSavedKeys();
        EXPECT_EQ(store.getInt("CURRENTLEVEL"), c.currentAfter);
        EXPECT_EQ(store.getInt("NEXTLEVEL"), c.nextAfter);
        EXPECT_EQ(store.getInt("COLOR"), c.colorAfter);
        EXPECT_EQ(store.getInt("SCENEX"), c.sceneAfter);
    }
}

}  // namespace
}  // namespace throng::test
