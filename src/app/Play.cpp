#include "app/Play.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <thread>

#include "app/Session.h"
#include "fmt/format.h"
#include "app/Simulate.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InputTrace.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Window.h"
#include "platform/scene/StateDump.h"
#include "level_objects/DiamondsInLevelManager.h"
#include "level_objects/LevelRewardManager.h"
#include "run/CustomSplineFollower.h"
#include "run/PlayerMovement.h"

namespace app {

namespace {
// A tap, then a drag to the right for a second and back to the left for two,
// then a release: the swerve within its limits. Written for a 1080-pixel
// wide screen: on another the drag starts at the same place on the screen,
// but the swerve follows pixels moved, so the steps keep their length and
// the run is the headless one.
std::vector<throng::TraceEvent> builtInDrag(float scale = 1.0f) {
    using E = throng::TraceEvent;
    std::vector<E> ev;
    const float y = 500 * scale;
    const float step = 12;
    float x = 540 * scale;
    ev.push_back({0.5, E::Type::Down, {x, y}, {}, 0});
    ev.push_back({0.55, E::Type::Up, {x, y}, {}, 0});
    ev.push_back({1.0, E::Type::Down, {x, y}, {}, 0});
    for (double t = 1.05; t <= 2.0 + 1e-9; t += 0.05) ev.push_back({t, E::Type::Move, {x += step, y}, {}, 0});
    for (double t = 2.05; t <= 4.0 + 1e-9; t += 0.05) ev.push_back({t, E::Type::Move, {x -= step, y}, {}, 0});
    ev.push_back({4.05, E::Type::Up, {x, y}, {}, 0});
    return ev;
}
}  // namespace

int runPlay(const PlayOptions& o, std::ostream& out, std::ostream& err) {
    DataFolder data("");
    // Opened before the session, so the renderer the world owns lets go of
    // its GL objects while the context still exists.
    std::unique_ptr<throng::Window> window;
    if (o.window) {
        std::string error;
        window = throng::Window::open("Throng", o.windowWidth, o.windowHeight, error);
        if (!window) {
            err << "throng play: " << error << "\n";
            return 2;
        }
    }
    Session s(o.assets.empty() ? defaultAssetsFolder() : std::filesystem::path(o.assets));
    s.openFacilities(data.path());
    float dragScale = 1.0f;
    throng::GlRenderer* renderer = nullptr;
    if (window) {
        s.world.input().setScreenSize(throng::Vec2(static_cast<float>(window->width()), static_cast<float>(window->height())));
        dragScale = static_cast<float>(window->width()) / 1080.0f;
        auto owned = std::make_unique<throng::GlRenderer>(s.world);
        renderer = owned.get();
        renderer->setViewport(window->width(), window->height());
        s.world.addSystem(std::move(owned));
    }
    throng::ScriptedInput input(builtInDrag(dragScale));
    // Recording wraps the live input, so what is written is what was played.
    // In the window the mouse may take the built-in drag's place.
    throng::InputSource& live = window && o.mouse ? window->pointerInput() : static_cast<throng::InputSource&>(input);
    throng::InputRecorder recorder(live);
    if (!o.record.empty()) s.world.setInputSource(&recorder);
    else s.world.setInputSource(&live);
    if (!s.loadOrReport(o.scene, "throng play", err)) return 2;
    if (window)
        out << "Playing scene " << o.scene << " in a " << window->width() << "x" << window->height() << " window"
            << (o.mouse ? ":\n" : " with a built-in drag:\n");
    else
        out << "Playing scene " << o.scene << " headless (the game window comes later) with a built-in drag:\n";
    if (window && o.mouse) out << "  steer with the mouse: press to start, drag sideways; Escape quits.\n";
    else out << "  tap at 0.5 s, drag right from 1 s to 2 s, left from 2 s to 4 s, release at 4.05 s.\n";

    const double dt = 1.0 / 60.0;
    const auto frames = static_cast<int64_t>(std::ceil(o.seconds / dt - 1e-9));
    bool wasMoving = false, reportedEnd = false;
    std::size_t shownCalls = 0;
    double endAt = -1;
    double nextReport = 0.5;
    // A screenshot run goes as fast as it can; a watched one keeps to the
    // frame rate, by the swap when it waits for the display.
    const bool paced = window && o.screenshot.empty() && !window->hasVsync();
    auto nextFrameAt = std::chrono::steady_clock::now();
    bool shotTaken = false;
    for (int64_t i = 0; i < frames; ++i) {
        if (window && !window->pumpEvents()) break;
        recorder.frameBegins(s.world.time(), dt);
        s.world.runFrame(dt);
        const double t = s.world.time();
        if (window) {
            if (!o.screenshot.empty() && t + 1e-9 >= o.screenshotAt) {
                std::string error;
                if (!window->writeScreenshot(o.screenshot, error)) {
                    err << "throng play: " << error << "\n";
                    return 2;
                }
                out << fmt::format("  {:6.2f} s  screenshot written to {} ({} draw calls for {} instances)\n", t,
                                   o.screenshot, renderer->drawCalls(), renderer->instancesDrawn());
                shotTaken = true;
            }
            window->swap();
            if (paced) {
                nextFrameAt += std::chrono::microseconds(static_cast<int64_t>(dt * 1e6));
                std::this_thread::sleep_until(nextFrameAt);
            }
        }
        PlayerMovement* leader = PlayerMovement::instance.get();
        if (!leader) {
            if (shotTaken) break;
            continue;
        }
        throng::Object& lo = leader->object();
        CustomSplineFollower* f = lo.parent() ? lo.parent()->getComponent<CustomSplineFollower>() : nullptr;
        const bool moving = f && f->isMoving() && f->index() < static_cast<int>(f->points().size());
        if (moving && !wasMoving) out << fmt::format("  {:6.2f} s  the run starts\n", t);
        if (t + 1e-9 >= nextReport || (f && !moving && wasMoving)) {
            const auto p = lo.position();
            out << fmt::format("  {:6.2f} s  leader at ({:7.2f}, {:5.2f}, {:7.2f})  sideways {:+.2f}", t, p.x + 0.0f, p.y + 0.0f,
                               p.z + 0.0f, lo.localPosition().x + 0.0f);
            if (f) out << fmt::format("  sample {}/{}", f->index(), f->points().size());
            if (FormationManager* crowd = leader->crowd()) out << fmt::format("  crowd {}", crowd->retunrnTheSize());
            out << "\n";
            while (nextReport <= t + 1e-9) nextReport += nextReport < 5 ? 0.5 : 5.0;
        }
        if (f && wasMoving && !moving && !reportedEnd) {
            out << fmt::format("  {:6.2f} s  the leader stopped{}\n", t,
                               leader->reachedEndingLine() ? " at the ending line" : "");
            reportedEnd = true;
        }
        wasMoving = moving;
        // What the screens would show, as it happens.
        const auto& calls = s.world.calls().records();
        for (; shownCalls < calls.size(); ++shownCalls)
            if (calls[shownCalls].facility == "screens")
            {
                out << fmt::format("  {:6.2f} s  {}\n", calls[shownCalls].t,
                                   calls[shownCalls].call == "onWinningGame" ? "level won" : "level lost");
                if (endAt < 0) endAt = t + 1.0;
            }
        if (endAt >= 0 && t >= endAt) break;
        if (shotTaken) break;
    }
    if (window && !o.screenshot.empty() && !shotTaken) {
        err << "throng play: the play ended before " << o.screenshot << " could be taken at " << o.screenshotAt << " s\n";
        return 2;
    }
    if (!o.record.empty()) {
        std::string error;
        if (!recorder.write(o.record, error)) {
            err << "throng play: " << error << "\n";
            return 2;
        }
    }
    if (!o.dump.empty() && !writeJsonFile(o.dump, throng::dumpState(s.world), err)) return 2;
    if (LevelRewardManager::instance)
        out << "  multiplier reached: X" << LevelRewardManager::instance->returnCurrentX() << "\n";
    if (DiamondsInLevelManager::instance)
        out << "  diamonds collected: " << DiamondsInLevelManager::instance->returnTotalDiamonds() << "\n";
    return 0;
}

}  // namespace app
