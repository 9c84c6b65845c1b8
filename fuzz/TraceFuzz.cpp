// Fuzz target: bytes as an input trace, read as `simulate --input` reads
// it and replayed on the demo track (a small level with a start panel to
// click) for up to three seconds of frames.
//
// A trace the reader refuses must be refused with a TraceError. One it
// takes must play: every frame step it gives is finite, above 0 and at most
// a second (the limit the reader enforces), and the frames end.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "fuzz/FuzzSupport.h"
#include "game/GameComponents.h"
#include "platform/core/World.h"
#include "platform/input/InputTrace.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiSystem.h"

namespace {

namespace fs = std::filesystem;
using namespace throng;

struct Setup {
    fuzz::ProcessFolder folder;
    fs::path input = folder.path() / "trace.json";
    Assets assets{THRONG_FUZZ_ASSETS};

    Setup() {
        fuzz::quietLog();
        registerAllComponents();
    }
};

constexpr double kPlayedSeconds = 3.0;
constexpr int kMostFrames = 360;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    fuzz::writeBytes(setup.input, data, size);
    std::vector<TraceEvent> events;
    try {
        events = readTraceFile(setup.input.string());
    } catch (const TraceError&) {
        return 0;
    }

    World world;
    SceneManager::install(world, setup.assets);
    UiSystem::of(world);
    ScriptedInput input(std::move(events));
    input.setClickResolver(UiSystem::clickResolver(world));
    world.setInputSource(&input);
    world.input().setScreenSize(Vec2(540.0f, 960.0f));
    world.random().seed(1);
    SceneManager::find(world)->loader().loadReplacing("scenes/demo.json");

    double dt = 1.0 / 60.0;
    for (int i = 0; i < kMostFrames && world.time() < kPlayedSeconds; ++i) {
        dt = input.frameDelta(world.time(), dt);
        if (!(std::isfinite(dt) && dt > 0 && dt <= 1.0)) {
            std::ostringstream why;
            why << "the trace was read, yet it gives a frame step of " << dt << " s";
            fuzz::broken(why.str());
        }
        world.runFrame(dt);
    }
    return 0;
}
