#pragma once
// The game as the app starts it, over a fixture assets folder
// (tests/fixtures/flow-assets): a core scene with the persistent root
// "Common" (loader, progress, screens, haptics, with its loading screen,
// heads-up display, win and death panels) and an audio manager "Audio", and
// two level scenes, each with its own audio manager and a sound 0.5 s after
// it loads.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "support/Frames.h"

namespace throng::test {

inline std::vector<CallRecord> callsOf(World& w, const std::string& facility, const std::string& call = {}) {
    std::vector<CallRecord> out;
    for (const auto& r : w.calls().records())
        if (r.facility == facility && (call.empty() || r.call == call)) out.push_back(r);
    return out;
}

// The saved-settings writes, as [key, value] pairs in order.
inline std::vector<std::pair<std::string, int>> storeWrites(World& w) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& r : callsOf(w, "store", "setInt"))
        out.emplace_back(r.args[0].get<std::string>(), r.args[1].get<int>());
    return out;
}

// Root objects with this name in every loaded scene, survivors included.
inline int rootsNamed(World& w, const std::string& name) {
    int n = 0;
    for (const Scene* s : w.scenes())
        for (const Object* o : s->roots)
            if (o->name() == name && !o->isDestroyed()) ++n;
    return n;
}

struct FlowGame {
    // The fixture's scenes, or another assets folder (the game's own).
    explicit FlowGame(std::filesystem::path folder = std::filesystem::path(THRONG_TEST_FIXTURES) / "flow-assets")
        : assets(std::move(folder)) {}

    World world;
    Assets assets;
    SceneManager& scenes = SceneManager::install(world, assets);

    SettingsStore& store() { return SettingsStore::of(world); }
    // As the app starts: the core scene, outside any frame.
    void startUp() { scenes.loader().loadBuildIndex(0); }
    void runFor(double seconds) { stepFrames(world, static_cast<int>(seconds / kFrameDt + 0.5)); }
    Object& at(const std::string& path) {
        Object* o = world.find(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    template <class T>
    T& component(const std::string& path) {
        T* c = at(path).getComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }
};

}  // namespace throng::test
