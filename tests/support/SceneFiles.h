#pragma once
// A world with a loader over the fixture assets folder (tests/fixtures/assets),
// for tests that load scene files written on the spot.

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneLoader.h"
#include "support/SceneProbes.h"
#include "support/TempDir.h"

namespace throng::test {

// Lines one after another, each ended, for a failed check's message.
inline std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

inline std::filesystem::path fixtureAssets() { return std::filesystem::path(THRONG_TEST_FIXTURES) / "assets"; }

struct SceneWorld {
    SceneWorld() { registerSceneProbes(); }

    World world;
    Assets assets{fixtureAssets()};
    SceneLoader loader{world, assets};
    TempDir dir;

    // Writes `json` to a file of its own and loads it in place of the loaded scenes.
    Scene& load(const std::string& json, const std::string& fileName = "scene.json") {
        return loader.loadReplacingPath(writeScene(json, fileName));
    }
    std::filesystem::path writeScene(const std::string& json, const std::string& fileName = "scene.json") {
        const auto p = dir / fileName;
        writeText(p, json);
        return p;
    }
    // The problems loading `json` reports; empty when it loads.
    std::vector<std::string> problems(const std::string& json, const std::string& fileName = "scene.json") {
        try {
            load(json, fileName);
        } catch (const SceneLoadError& e) {
            return e.problems;
        }
        return {};
    }
    template <class T>
    T& component(std::string_view path) {
        Object* o = world.find(path);
        if (!o) throw std::runtime_error("no object at " + std::string(path));
        T* c = o->getComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + std::string(path));
        return *c;
    }
};

}  // namespace throng::test
