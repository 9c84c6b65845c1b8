// A windowed frame of the real first level (SDL's offscreen driver, 540x960,
// Mesa's renderer where there is no GPU) with the player's crowd at 100,
// 1,000 and 5,000 runners: milliseconds per frame for the simulation (one
// World::runFrame) and for drawing (the renderer's draw, finished on the GL
// side, with the renderer's own CPU share apart), and the draw calls and
// instances per frame. The gates, opponents
// and traps are switched off so the crowd keeps its size while measured.
//
//   ./throng bench    (after the others; or build/release/throng_window_bench)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/Session.h"
#include "bench/support/Timing.h"
#include "crowd/FormationManager.h"
#include "level_objects/MultiplayerPortal.h"
#include "level_objects/Opponent.h"
#include "level_objects/Trap.h"
#include "platform/core/Log.h"
#include "platform/input/InputTrace.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Window.h"
#include "run/PlayerMovement.h"

using namespace throng;
using bench::Clock;
using bench::median;

namespace {

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct Figures {
    int runners = 0;
    double sim = 0, submit = 0, draw = 0;
    int calls = 0, instances = 0;
};

Figures measure(GlWindow& window, int crowd, int frames) {
    app::Session s(THRONG_SOURCE_ASSETS);
    s.world.input().setScreenSize(Vec2(static_cast<float>(window.width()), static_cast<float>(window.height())));
    GlRenderer renderer(s.world);
    renderer.setViewport(window.width(), window.height());
    ScriptedInput tap(
        {{0.2, TraceEvent::Type::Down, {270, 400}, {}, 0}, {0.25, TraceEvent::Type::Up, {270, 400}, {}, 0}});
    s.world.setInputSource(&tap);
    s.load("1");
    const std::function<void(Object&)> calm = [&](Object& o) {
        if (o.getComponent<MultiplayerPortal>() || o.getComponent<Opponent>() || o.getComponent<Trap>())
            o.setActive(false);
        else
            for (Object* c : o.children()) calm(*c);
    };
    for (Scene* scene : s.world.scenes())
        for (Object* root : scene->roots) calm(*root);
    for (int i = 0; i < 30; ++i) s.world.runFrame(1.0 / 60.0);
    PlayerMovement* leader = PlayerMovement::instance(s.world).get();
    FormationManager* fm = leader ? leader->crowd() : nullptr;
    if (!fm || fm->object().children().empty()) {
        std::fprintf(stderr, "the level has no player crowd to grow\n");
        std::exit(1);
    }
    Object& runner = *fm->object().children().front();
    while (static_cast<int>(fm->object().children().size()) < crowd) s.world.clone(runner, &fm->object());
    for (int i = 0; i < 30; ++i) s.world.runFrame(1.0 / 60.0);

    std::vector<double> sim, submit, draw;
    for (int i = 0; i < frames; ++i) {
        const auto a = Clock::now();
        s.world.runFrame(1.0 / 60.0);
        const auto b = Clock::now();
        renderer.draw();
        const auto c = Clock::now();
        window.finish();
        const auto d = Clock::now();
        window.swap();
        sim.push_back(ms(a, b));
        submit.push_back(ms(b, c));
        draw.push_back(ms(b, d));
    }
    return {fm->retunrnTheSize(), median(sim),          median(submit),
            median(draw),         renderer.drawCalls(), renderer.instancesDrawn()};
}

}  // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    log().set_level(spdlog::level::warn);
    std::string error;
    auto window = GlWindow::open("Throng bench", 540, 960, error);
    if (!window) {
        std::fprintf(stderr, "throng_window_bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("Windowed frame of level 1, %dx%d, medians of 120 frames:\n", window->width(), window->height());
    // "submit" is the renderer's own work on the CPU (the scene walk, the
    // batches, the uploads); "draw" adds waiting for GL to finish the frame,
    // which on a software renderer is the rasterising itself.
    std::printf("%8s %10s %10s %10s %10s %11s %10s\n", "crowd", "runners", "sim ms", "submit ms", "draw ms",
                "draw calls", "instances");
    for (int n : {100, 1000, 5000}) {
        const Figures f = measure(*window, n, 120);
        std::printf("%8d %10d %10.2f %10.2f %10.2f %11d %10d\n", n, f.runners, f.sim, f.submit, f.draw, f.calls,
                    f.instances);
    }
    return 0;
}
