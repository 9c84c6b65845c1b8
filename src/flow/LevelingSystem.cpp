#include "flow/LevelingSystem.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "flow/LevelLoader.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"

using namespace throng;

namespace {

constexpr int kTop = std::numeric_limits<int>::max();

bool savedInRange(const SettingsStore& store, const char* key, int lowest, int highest) {
    const int v = store.getInt(key);
    return store.hasKey(key) && v >= lowest && v <= highest;
}

// Saves `value` for a `key` that is missing or outside lowest..highest, with
// a warning that names the file and the key.
int mended(SettingsStore& store, const char* key, int value, int lowest, int highest) {
    const std::string range =
        highest == kTop ? "below " + std::to_string(lowest) : fmt::format("outside {} to {}", lowest, highest);
    if (store.hasKey(key))
        log().warn("saved progress: {} in {} is {}, {}; playing on from {}", key, store.source(), store.getInt(key),
                   range, value);
    else
        log().warn("saved progress: {} is missing from {}; playing on from {}", key, store.source(), value);
    store.setInt(key, value);
    return value;
}

// The saved `key` when it lies in lowest..highest; otherwise its first-run
// value, saved.
int keptInRange(SettingsStore& store, const char* key, int firstRun, int lowest, int highest) {
    if (savedInRange(store, key, lowest, highest)) return store.getInt(key);
    return mended(store, key, firstRun, lowest, highest);
}

// Whether any key a first run writes is saved: the sign of an earlier run.
bool heldProgress(const SettingsStore& store) {
    for (const char* key :
         {LevelingSystem::kCurrentLevel, LevelingSystem::kNextLevel, LevelingSystem::kDiamonds, LevelingSystem::kColor,
          LevelingSystem::kSound, LevelingSystem::kVibration, LevelingSystem::kBest, LevelingSystem::kSceneX})
        if (store.hasKey(key)) return true;
    return false;
}

}  // namespace

void LevelingSystem::onCreate() {
    SettingsStore& store = SettingsStore::of(world());
    if (store.getInt(kStart, 0) == 0) {
        // A file that lost only its `start` (a damaged value the store
        // dropped, a hand edit) still holds a player's progress: mend the
        // flag instead of taking it for a first run that wipes the rest.
        // A `start` saved as 0 still asks for a fresh start.
        if (!store.hasKey(kStart) && heldProgress(store))
            mended(store, kStart, 1, 1, kTop);
        else {
            store.setInt(kStart, 1);
            OneTimeInitializier();
        }
    }
    // The two level numbers go together (the next is one more than the
    // current), so a lost one is mended from the other when that one holds;
    // only when neither does do both start again from the first run's.
    const bool current = savedInRange(store, kCurrentLevel, 1, kTop);
    const bool next = savedInRange(store, kNextLevel, 2, kTop);
    if (current && !next)
        mended(store, kNextLevel, store.getInt(kCurrentLevel) == kTop ? kTop : store.getInt(kCurrentLevel) + 1, 2,
               kTop);
    else if (!current && next)
        mended(store, kCurrentLevel, store.getInt(kNextLevel) - 1, 1, kTop);
    else if (!current && !next) {
        mended(store, kCurrentLevel, 1, 1, kTop);
        mended(store, kNextLevel, 2, 2, kTop);
    }
    instance(world()) = Ref<LevelingSystem>(this);
}

int LevelingSystem::sceneToLoad(World& w, int totalLevels) {
    return keptInRange(SettingsStore::of(w), kSceneX, 1, 1, totalLevels);
}

void LevelingSystem::addToSaved(World& w, const char* key, int amount) {
    SettingsStore& store = SettingsStore::of(w);
    const int64_t sum = static_cast<int64_t>(store.getInt(key)) + amount;
    store.setInt(key, static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), kTop)));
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
    World& w = world();
    addToSaved(w, kCurrentLevel, 1);
    addToSaved(w, kNextLevel, 1);
    addToSaved(w, kColor, 1);
    addToSaved(w, kSceneX, 1);
    // Back to 2, not 1: the first level scene is played on the first pass only.
    SettingsStore& store = SettingsStore::of(w);
    const LevelLoader* loader = LevelLoader::instance(w).get();
    if (loader && store.getInt(kSceneX) > loader->totalLevels) store.setInt(kSceneX, 2);
}

std::string LevelingSystem::levelLabel(World& w) {
    return "Level" + std::to_string(SettingsStore::of(w).getInt(kCurrentLevel));
}
