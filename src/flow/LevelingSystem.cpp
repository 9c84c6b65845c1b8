#include "flow/LevelingSystem.h"

#include "flow/LevelLoader.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"

using namespace throng;

void LevelingSystem::onCreate() {
    SettingsStore& store = SettingsStore::of(world());
    if (store.getInt(kStart, 0) == 0) {
        store.setInt(kStart, 1);
        OneTimeInitializier();
    }
    instance = Ref<LevelingSystem>(this);
}

void LevelingSystem::OneTimeInitializier() {
    SettingsStore& store = SettingsStore::of(world());
    store.setInt(kCurrentLevel, 1);
    store.setInt(kNextLevel, 2);
    store.setInt(kDiamonds, 0);
    store.setInt(kColor, 0);
    store.setInt(kSound, 1);
    store.setInt(kVibration, 1);
    store.setInt(kBest, 0);
    store.setInt(kSceneX, 1);
}

void LevelingSystem::onStart() {
    const SettingsStore& store = SettingsStore::of(world());
    if (CurrentLevelText) CurrentLevelText->text = std::to_string(store.getInt(kCurrentLevel));
    if (nextLevelText) nextLevelText->text = std::to_string(store.getInt(kNextLevel));
}

void LevelingSystem::onFrame() {
    if (!world().input().keyPressed("N")) return;
    // A win without playing. The persistent root survives this reload, so
    // the reloaded core scene's loader takes itself for a duplicate and no
    // level follows; restarting the app plays the advanced level.
    UpdateSavedKeys();
    if (SceneManager* scenes = SceneManager::find(world())) scenes->loadScene(0);
}

void LevelingSystem::UpdateSavedKeys() {
    SettingsStore& store = SettingsStore::of(world());
    store.setInt(kCurrentLevel, store.getInt(kCurrentLevel) + 1);
    store.setInt(kNextLevel, store.getInt(kNextLevel) + 1);
    store.setInt(kColor, store.getInt(kColor) + 1);
    const int scene = store.getInt(kSceneX) + 1;
    store.setInt(kSceneX, scene);
    // Back to 2, not 1: the first level scene is played on the first pass only.
    if (LevelLoader::instance && scene > LevelLoader::instance->totalLevels) store.setInt(kSceneX, 2);
}

std::string LevelingSystem::levelLabel(World& w) {
    return "Level" + std::to_string(SettingsStore::of(w).getInt(kCurrentLevel));
}
