#include "flow/LevelLoader.h"

#include "flow/LevelingSystem.h"
#include "platform/analytics/Analytics.h"
#include "platform/scene/SceneManager.h"

using namespace throng;

void LevelLoader::onCreate() {
    Ref<LevelLoader>& slot = instance(world());
    if (slot && slot.get() != this) {
        world().destroy(object());
        return;
    }
    slot = Ref<LevelLoader>(this);
    world().markSurvivesLoads(object());
    startRoutine(LoadLevel());
}

Routine LevelLoader::LoadLevel() {
    // Every component of the core scene has been created by then, so a first
    // run's saved values are in place before SCENEX is read.
    co_await wait(0.1);
    World& w = world();
    const int index = isDebug ? levelIndex : LevelingSystem::sceneToLoad(w, totalLevels);
    SceneManager* scenes = SceneManager::find(w);
    if (!scenes) co_return;
    const auto load = scenes->loadSceneAsync(index);
    while (!load->isDone) {
        // A bad level file leaves the core scene up; the log says why.
        if (load->failed) co_return;
        co_await nextFrame();
    }
    if (loadingScreen) loadingScreen->setActive(false);
    Analytics::of(w).gameStarted(LevelingSystem::levelLabel(w));
}
