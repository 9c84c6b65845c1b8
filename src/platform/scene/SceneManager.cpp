/*
 * Carries scene loads to a frame's end and turns their failures into log lines and flags.
 * loadScene hands the world a callback, while loadSceneAsync queues a request that endOfFrame
 * picks up one frame later; both end in loadNow, which chooses between the level file and the
 * build list. install must run first, since loadNow without a loader only logs and fails the
 * request.
 */
#include "platform/scene/SceneManager.h"

#include "platform/core/Log.h"
#include "platform/scene/Table.h"

namespace throng {

SceneManager& SceneManager::install(World& w, const Assets& assets) {
    SceneManager& m = w.ensureSystem<SceneManager>();
    m.assets_ = &assets;
    m.loader_ = std::make_unique<SceneLoader>(w, assets);
    return m;
}

int SceneManager::buildCount() const {
    if (!assets_) return 0;
    try {
        return BuildList::load(*assets_).count();
    } catch (const SceneLoadError& e) {
        log().error("{}", e.what());
        return 0;
    }
}

void SceneManager::loadNow(int buildIndex, AsyncSceneLoad* request) {
    if (!loader_) {
        log().error("scene load of build index {}: no scene management installed", buildIndex);
        if (request) request->failed = true;
        return;
    }
    // With a level file set, index 3 plays that file as build index 3, while index 0 still uses
    // the build list.
    const bool asLevel = !levelFile_.empty() && buildIndex != 0;
    try {
        if (asLevel)
            loader_->loadReplacingPath(levelFile_, buildIndex);
        else
            loader_->loadBuildIndex(buildIndex);
        if (request) request->isDone = true;
    } catch (const SceneLoadError& e) {
        if (asLevel)
            log().error("scene load of build index {} (the level file {}) failed; the loaded scenes stay:\n{}",
                        buildIndex, levelFile_.string(), e.what());
        else
            log().error("scene load of build index {} failed; the loaded scenes stay:\n{}", buildIndex, e.what());
        // isDone stays false here, so a waiter has to test both flags.
        if (request) request->failed = true;
    }
}

void SceneManager::loadScene(int buildIndex) {
    world_.record("scene", "loadScene", nullptr, Json::array({buildIndex}));
    world_.atEndOfFrame([this, buildIndex] { loadNow(buildIndex, nullptr); });
}

std::shared_ptr<const AsyncSceneLoad> SceneManager::loadSceneAsync(int buildIndex) {
    world_.record("scene", "loadSceneAsync", nullptr, Json::array({buildIndex}));
    auto r = std::make_shared<AsyncSceneLoad>();
    r->buildIndex = buildIndex;
    pending_.push_back(Pending{r, world_.frameCount()});
    return r;
}

void SceneManager::endOfFrame() {
    // Requests made in an earlier frame load now; those of this frame wait
    // for the next frame's end.
    std::vector<Pending> due, later;
    // A request of frame 7 fails 7 < 7 and waits, then passes 7 < 8.
    for (auto& p : pending_) (p.frame < world_.frameCount() ? due : later).push_back(std::move(p));
    // Swapped before loading, so a request made during a load joins the new list, not the one
    // being walked.
    pending_ = std::move(later);
    for (auto& p : due) loadNow(p.request->buildIndex, p.request.get());
}

}  // namespace throng
