// A windowed frame of the real first level (SDL's offscreen driver, 540x960,
// Mesa's renderer where there is no GPU) with the player's crowd at 100,
// 1,000 and 5,000 runners (or the sizes given as arguments): milliseconds
// per frame for the simulation (one World::runFrame), the renderer's own CPU
// work apart from its GL calls, the draw finished on the GL side and the
// swap, the whole frame beside its target, our code's share of it, and the
// draw calls, instances and vertices per frame. The gates, opponents and traps are
// switched off so the crowd keeps its size while measured.
//
//   ./throng bench    (after the others; or build/release/throng_window_bench)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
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

// Milliseconds this thread has run on a CPU: what the driver did in our
// thread, apart from waiting, whatever else the machine runs.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct Figures {
    int runners = 0;
    double sim = 0, own = 0, submit = 0, glThread = 0, draw = 0, swap = 0, frame = 0;
    int calls = 0, instances = 0;
    long long vertices = 0;
};

// `shot`: where to write the last frame drawn as a PNG (empty: nowhere).
Figures measure(GlWindow& window, int crowd, int frames, const std::string& shot) {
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
    // Grown as a level grows it: past about 75 runners the follow camera's
    // view stops widening, here at 100 degrees for 100 runners, and the
    // crowd is then grown to its size under that view. Grown in one step,
    // the view would be set from thousands of runners at once.
    Object& runner = *fm->object().children().front();
    for (int size : {std::min(crowd, 100), crowd}) {
        while (static_cast<int>(fm->object().children().size()) < size) s.world.clone(runner, &fm->object());
        for (int i = 0; i < 30; ++i) s.world.runFrame(1.0 / 60.0);
    }

    std::vector<double> sim, own, submit, glThread, draw, swap, frame;
    for (int i = 0; i < frames; ++i) {
        const auto a = Clock::now();
        s.world.runFrame(1.0 / 60.0);
        const auto b = Clock::now();
        const double cpu = threadMs();
        renderer.draw();
        const auto c = Clock::now();
        glThread.push_back(threadMs() - cpu - renderer.ownMs());
        window.finish();
        const auto d = Clock::now();
        if (i == frames - 1 && !shot.empty()) {
            std::string error;
            if (!window.writeScreenshot(shot, error)) std::fprintf(stderr, "%s\n", error.c_str());
        }
        window.swap();
        // The swap hands the frame on; finishing after it keeps its copy out
        // of the next frame's figures.
        window.finish();
        const auto e = Clock::now();
        sim.push_back(ms(a, b));
        own.push_back(renderer.ownMs());
        submit.push_back(ms(b, c));
        draw.push_back(ms(b, d));
        swap.push_back(ms(d, e));
        frame.push_back(ms(a, e));
    }
    Figures f;
    f.runners = fm->retunrnTheSize();
    f.sim = median(sim);
    f.own = median(own);
    f.submit = median(submit);
    f.glThread = median(glThread);
    f.draw = median(draw);
    f.swap = median(swap);
    f.frame = median(frame);
    f.calls = renderer.drawCalls();
    f.instances = renderer.instancesDrawn();
    f.vertices = renderer.verticesDrawn();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    log().set_level(spdlog::level::warn);
    std::string error;
    auto window = GlWindow::open("Throng bench", 540, 960, error);
    if (!window) {
        std::fprintf(stderr, "throng_window_bench: %s\n", error.c_str());
        return 1;
    }
    // [--screenshots PREFIX] [CROWD...]: each crowd's last frame as
    // PREFIX-CROWD.png, to look at what was timed.
    std::vector<int> crowds;
    std::string shots;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--screenshots" && i + 1 < argc)
            shots = argv[++i];
        else
            crowds.push_back(std::atoi(argv[i]));
    }
    if (crowds.empty()) crowds = {100, 1000, 5000};
    std::printf("Windowed frame of level 1, %dx%d, medians of 120 frames:\n", window->width(), window->height());
    // "ours" is the renderer's own work on the CPU (the scene walk, the
    // batches, culling, each figure's detail, the labels' layout); "submit"
    // adds the GL calls, in which a software renderer shades the vertices
    // and bins the triangles ("gl cpu": this thread's CPU time in them);
    // "draw" adds waiting for GL to finish, the rasterising; "frame" is all
    // of it with the simulation and the swap. "ours %" is the share of the
    // frame spent in our code (sim and ours), the rest is the driver's.
    std::printf("%6s %7s %6s %7s %9s %6s %7s %7s %8s %6s %6s %5s %9s %9s\n", "crowd", "runners", "sim ms", "ours ms",
                "submit ms", "gl cpu", "draw ms", "swap ms", "frame ms", "target", "ours %", "calls", "instances",
                "vertices");
    for (int n : crowds) {
        const Figures f = measure(*window, n, 120, shots.empty() ? "" : shots + "-" + std::to_string(n) + ".png");
        // One frame at 60 Hz up to a thousand runners, at 30 Hz for a crowd
        // far beyond a level's.
        const double target = n > 1000 ? 33.3 : 16.7;
        std::printf("%6d %7d %6.2f %7.2f %9.2f %6.2f %7.2f %7.2f %8.2f %6.1f %5.0f%% %5d %9d %9lld\n", n, f.runners,
                    f.sim, f.own, f.submit, f.glThread, f.draw, f.swap, f.frame, target,
                    100.0 * (f.sim + f.own) / f.frame, f.calls, f.instances, f.vertices);
    }
    return 0;
}
