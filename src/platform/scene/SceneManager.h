#pragma once
// Scene management for game code: loading build-list scenes in single mode
// (every loaded scene is replaced; objects marked to survive stay), at once
// at the end of the requesting frame or asynchronously with a completion
// flag, and marking objects to survive loads.
//
// An asynchronous load requested in frame F creates the new scene's objects
// at the end of frame F + 1; its flag reads true from then on. A load that
// fails (a bad scene file) leaves the loaded scenes as they were, logs the
// problems and sets `failed`.

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneLoader.h"

namespace throng {

struct AsyncSceneLoad {
    int buildIndex = -1;
    bool isDone = false;
    bool failed = false;
};

class SceneManager final : public FrameSystem {
public:
    explicit SceneManager(World& w) : world_(w) {}
    // Gives the world its scene management over an assets folder (the app
    // and tests do this once); `of` then finds it.
    static SceneManager& install(World& w, const Assets& assets);
    // Null when no scene management was installed.
    static SceneManager* find(World& w) { return w.system<SceneManager>(); }

    int buildCount() const;
    // Replaces every loaded scene with build index `i` at the end of this
    // frame (at once outside a frame).
    void loadScene(int buildIndex);
    std::shared_ptr<const AsyncSceneLoad> loadSceneAsync(int buildIndex);
    void markSurvivesLoads(Object& o) { world_.markSurvivesLoads(o); }

    // A level file played in place of every level scene: a load of any
    // build index but the core scene's 0 loads `file` (from anywhere on
    // disk) instead, with that index. So a level being made plays through
    // the core scene as the current level, and a restart plays it again,
    // whatever the saved progress names. Empty: the build list's scenes.
    void playLevelFile(std::filesystem::path file) { levelFile_ = std::move(file); }
    const std::filesystem::path& levelFile() const { return levelFile_; }

    SceneLoader& loader() { return *loader_; }
    // The assets folder the scenes come from (the renderer reads its font there).
    const Assets* assets() const { return assets_; }
    void endOfFrame() override;

private:
    void loadNow(int buildIndex, AsyncSceneLoad* request);

    World& world_;
    const Assets* assets_ = nullptr;
    std::unique_ptr<SceneLoader> loader_;
    std::filesystem::path levelFile_;
    struct Pending {
        std::shared_ptr<AsyncSceneLoad> request;
        int64_t frame;
    };
    std::vector<Pending> pending_;
};

}  // namespace throng
