#pragma once
// Keeps one persistent root alive across scene loads (a scene singleton on
// that root) and, behind the loading screen, loads the level scene that the
// saved progress names, then reports that the level started.
//
// Reloading the core scene while the old root still lives brings a second
// loader; it removes its own object (the new root) and loads nothing.

#include "platform/core/World.h"
#include "platform/scene/Table.h"

class LevelLoader final : public throng::Component {
    THRONG_COMPONENT(LevelLoader)
public:
    throng::Ref<throng::Object> loadingScreen;
    int levelIndex = 0;
    int totalLevels = 0;
    bool isDebug = false;

    // This world's one LevelLoader (see World::singleton).
    static throng::Ref<LevelLoader>& instance(throng::World& world) { return world.singleton<LevelLoader>(); }

    static void describe(throng::Table<LevelLoader>& t) {
        t.setting("loadingScreen", &LevelLoader::loadingScreen).tooltip("Shown until the level scene has loaded");
        t.setting("levelIndex", &LevelLoader::levelIndex)
            .tooltip("Build index loaded instead of the saved one in debug");
        t.setting("totalLevels", &LevelLoader::totalLevels)
            .tooltip("Build index of the last level scene; the cycle wraps after it (2 or more)");
        t.setting("isDebug", &LevelLoader::isDebug).tooltip("Load levelIndex whatever the saved progress says");
    }

protected:
    void onCreate() override;

private:
    throng::Routine LoadLevel();
};
