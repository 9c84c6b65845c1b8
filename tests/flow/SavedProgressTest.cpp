// Advancing the saved progress after a win, and the level label.

#include <gtest/gtest.h>

#include "flow/LevelLoader.h"
#include "flow/LevelingSystem.h"
#include "flow/FlowGame.h"

namespace throng::test {
namespace {

struct WinCase {
    int sceneBefore;
    int totalLevels;
    int sceneAfter;
};
void PrintTo(const WinCase& c, std::ostream* os) {
    *os << "SCENEX " << c.sceneBefore << " of " << c.totalLevels;
}

class SceneCycle : public ::testing::TestWithParam<WinCase> {};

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
    EXPECT_EQ(LevelingSystem::levelLabel(w), "Level10");
}

INSTANTIATE_TEST_SUITE_P(SavedProgress, SceneCycle,
                         ::testing::Values(WinCase{1, 5, 2}, WinCase{4, 5, 5}, WinCase{5, 5, 2}, WinCase{2, 2, 2}));

}  // namespace
}  // namespace throng::test
