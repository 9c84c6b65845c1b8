// Fuzz target: bytes as a scene file, loaded headless and played for 8
// frames, and the same bytes as a template file that a scene places twice.
//
// The assets folder is one of the process's own holding the shipped
// templates, so a mutated level still finds its gates and runners, and the
// input itself as templates/fuzz.json. A file the loader refuses must be
// refused with a SceneLoadError; any other way out (another exception, a
// crash, a sanitizer report) is a finding.

#include <cstdint>
#include <filesystem>

#include "fuzz/FuzzSupport.h"
#include "game/GameComponents.h"
#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/StateDump.h"

namespace {

namespace fs = std::filesystem;
using namespace throng;

struct Setup {
    fuzz::ProcessFolder folder;
    fs::path assetsRoot = folder.path() / "assets";
    fs::path input = assetsRoot / "templates" / "fuzz.json";
    fs::path placesInput = assetsRoot / "scenes" / "places-fuzz.json";

    Setup() {
        fuzz::quietLog();
        registerAllComponents();
        fs::create_directories(assetsRoot / "scenes");
        fs::copy(fs::path(THRONG_FUZZ_ASSETS) / "templates", assetsRoot / "templates", fs::copy_options::recursive);
        // Two instances: the second must find the template as the first left
        // it (loaded, or known to fail).
        std::ofstream(placesInput) << R"({"name": "places-fuzz", "objects": [
  {"instance": "fuzz.json"},
  {"name": "Again", "instance": "fuzz.json", "position": [1, 0, 2]}
]})";
    }
};

// A load the loader refuses is a clean outcome; what loads must also play.
void loadAndPlay(const Assets& assets, const fs::path& file) {
    World world;
    SceneManager& scenes = SceneManager::install(world, assets);
    try {
        scenes.loader().loadReplacingPath(file);
    } catch (const SceneLoadError&) {
        return;
    }
    for (int i = 0; i < 8; ++i) world.runFrame(1.0 / 60.0);
    // Every field through its codec, as `simulate --dump` writes it.
    (void)dumpState(world).dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    static const Assets assets(setup.assetsRoot);
    fuzz::writeBytes(setup.input, data, size);
    loadAndPlay(assets, setup.input);
    loadAndPlay(assets, setup.placesInput);
    return 0;
}
