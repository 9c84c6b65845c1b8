#include "app/Play.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

#include "app/LevelFile.h"
#include "app/ScenesPlayed.h"
#include "app/Session.h"
#include "app/Simulate.h"
#include "fmt/format.h"
#include "level_objects/DiamondsInLevelManager.h"
#include "level_objects/LevelRewardManager.h"
#include "platform/core/Log.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InputTrace.h"
#include "platform/render/FramePacer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Window.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/StateDump.h"
#include "platform/ui/UiSystem.h"
#include "run/CustomSplineFollower.h"
#include "run/PlayerMovement.h"

namespace app {

namespace {
// A tap, then a drag to the right for a second and back to the left for two,
// then a release: the swerve within its limits. Written for a 1080-pixel
// wide screen: on another the drag starts at the same place on the screen,
// but the swerve follows pixels moved, so the steps keep their length and
// the run is the headless one. `delay` shifts it past a level's loading.
std::vector<throng::TraceEvent> builtInDrag(float scale, double delay) {
    using E = throng::TraceEvent;
    std::vector<E> ev;
    const float y = 500 * scale;
    const float step = 12;
    float x = 540 * scale;
    ev.push_back({delay + 0.5, E::Type::Down, {x, y}, {}, 0});
    ev.push_back({delay + 0.55, E::Type::Up, {x, y}, {}, 0});
    ev.push_back({delay + 1.0, E::Type::Down, {x, y}, {}, 0});
    for (double t = 1.05; t <= 2.0 + 1e-9; t += 0.05) ev.push_back({delay + t, E::Type::Move, {x += step, y}, {}, 0});
    for (double t = 2.05; t <= 4.0 + 1e-9; t += 0.05) ev.push_back({delay + t, E::Type::Move, {x -= step, y}, {}, 0});
    ev.push_back({delay + 4.05, E::Type::Up, {x, y}, {}, 0});
    return ev;
}

constexpr double kFrameDt = 1.0 / 60.0;
// Level 1 played to a win and on through the next button, in the assets.
constexpr const char* kDemoTrace = "traces/first-win.json";

// Tells what happens in a play as it happens: the run starting, where the
// leader goes, levels loading, won and lost.
class PlayReport {
public:
    PlayReport(std::ostream& out, bool showHaptics) : out_(out), showHaptics_(showHaptics) {}

    // True once the level has been won or lost.
    bool afterFrame(throng::World& world) {
        const double t = world.time();
        for (const throng::Scene* scene : scenes_.look(world)) {
            out_ << fmt::format("  {:6.2f} s  {} loaded\n", t, scene->name);
            wasMoving_ = false;
            reportedEnd_ = false;
            runStartedAt_ = -1;
        }
        if (PlayerMovement* leader = PlayerMovement::instance(world).get()) leaderFrame(*leader, t);
        // Each frame's calls are read once and then forgotten, so a long
        // play does not keep every call it made.
        bool ended = false;
        for (const auto& c : world.calls().records()) {
            if (c.facility == "screens") {
                out_ << fmt::format("  {:6.2f} s  {}\n", c.t, c.call == "onWinningGame" ? "level won" : "level lost");
                ended = true;
            } else if (c.facility == "haptics" && showHaptics_) {
                // A desktop has no motor to buzz: the player reads the taps.
                out_ << fmt::format("  {:6.2f} s  haptic: {} tap\n", c.t, c.call);
            }
        }
        world.calls().clear();
        out_.flush();
        return ended;
    }

private:
    void leaderFrame(PlayerMovement& leader, double t) {
        throng::Object& lo = leader.object();
        CustomSplineFollower* f = lo.parent() ? lo.parent()->getComponent<CustomSplineFollower>() : nullptr;
        const bool moving = f && f->isMoving() && f->index() < static_cast<int>(f->points().size());
        if (moving && !wasMoving_) {
            // The follower starts twice in a level: at the first touch, and
            // again when the tower has formed at the ending line.
            if (runStartedAt_ < 0) {
                out_ << fmt::format("  {:6.2f} s  the run starts\n", t);
                runStartedAt_ = t;
                nextReport_ = t + 0.5;
            } else {
                out_ << fmt::format("  {:6.2f} s  the tower climbs the stairs\n", t);
            }
        }
        // Where the leader goes, while it goes: every half second for the
        // run's first 5 s, then every 5 s, and where it stopped. Waiting on
        // the start panel it goes nowhere, so nothing is said.
        if ((moving && t + 1e-9 >= nextReport_) || (f && !moving && wasMoving_)) {
            const auto p = lo.position();
            out_ << fmt::format("  {:6.2f} s  leader at ({:7.2f}, {:5.2f}, {:7.2f})  sideways {:+.2f}", t, p.x + 0.0f,
                                p.y + 0.0f, p.z + 0.0f, lo.localPosition().x + 0.0f);
            if (f) out_ << fmt::format("  sample {}/{}", f->index(), f->points().size());
            if (FormationManager* crowd = leader.crowd()) out_ << fmt::format("  crowd {}", crowd->retunrnTheSize());
            out_ << "\n";
            while (nextReport_ <= t + 1e-9) nextReport_ += nextReport_ < runStartedAt_ + 5 ? 0.5 : 5.0;
        }
        if (f && wasMoving_ && !moving && !reportedEnd_) {
            out_ << fmt::format("  {:6.2f} s  the leader stopped{}\n", t,
                                leader.reachedEndingLine() ? " at the ending line" : "");
            reportedEnd_ = true;
        }
        wasMoving_ = moving;
    }

    std::ostream& out_;
    bool showHaptics_;
    ScenesPlayed scenes_;
    bool wasMoving_ = false, reportedEnd_ = false;
    double nextReport_ = 0, runStartedAt_ = -1;
};

}  // namespace

int runPlay(const PlayOptions& o, std::ostream& out, std::ostream& err) {
    const bool scripted = !o.input.empty();
    const bool builtIn = !scripted && (o.headless || o.demo || !o.screenshots.empty());
    // The player at the controls: the game keeps their progress and sound.
    const bool watched = !o.headless && !scripted && !builtIn;
    std::vector<Screenshot> shots = o.screenshots;
    std::stable_sort(shots.begin(), shots.end(), [](const Screenshot& a, const Screenshot& b) { return a.at < b.at; });

    // The command line takes any double; infinity would play for ever
    // headless, or wait for a screenshot that never comes.
    if (o.seconds && !(std::isfinite(*o.seconds) && *o.seconds > 0)) {
        err << "throng play: --seconds " << *o.seconds << ": must be a finite number above 0\n";
        return 2;
    }
    for (const Screenshot& shot : shots)
        if (!(std::isfinite(shot.at) && shot.at >= 0)) {
            err << "throng play: --at " << shot.at << ": must be a finite number, 0 or more\n";
            return 2;
        }

    std::vector<throng::TraceEvent> trace;
    if (scripted) {
        try {
            trace = throng::readTraceFile(o.input);
        } catch (const throng::TraceError& e) {
            err << "throng play: " << e.what() << "\n";
            return 2;
        }
    }
    const std::filesystem::path assetsRoot = o.assets.empty() ? defaultAssetsFolder() : std::filesystem::path(o.assets);
    std::filesystem::path levelFile;
    try {
        levelFile = levelFileOf(o.scene, o.level, throng::Assets(assetsRoot));
    } catch (const throng::AssetError& e) {
        err << "throng play: --level: " << e.what() << "\n";
        return 2;
    }
    // A level file is a level being made: the player's folder and progress
    // are left alone.
    std::string dataDir = o.dataDir;
    if (dataDir.empty() && watched && levelFile.empty()) dataDir = playerDataFolder().string();
    const DataFolder data(dataDir);
    // The player's folder keeps this play's log and the one before.
    data.openLog(watched && levelFile.empty());
    if (o.verbose)
        throng::verboseConsole();
    else
        throng::quietConsole();

    // Opened before the session, so the renderer the world owns lets go of
    // its GL objects while the context still exists.
    std::unique_ptr<throng::Window> window;
    if (!o.headless) {
        std::string error;
        window = throng::Window::open("Throng", o.windowWidth, o.windowHeight, error, o.fullscreen);
        if (!window) {
            err << "throng play: " << error << " (--headless plays without a window)\n";
            return 2;
        }
    }
    Session s(assetsRoot);
    if (!levelFile.empty()) {
        // A level file named apart from the scene is checked before the
        // play, as the scene is when it loads.
        if (!o.level.empty()) {
            try {
                s.loader.checkPath(levelFile);
            } catch (const throng::SceneLoadError& e) {
                err << "throng play: the level file cannot be played:\n";
                for (const auto& p : e.problems) err << "  " << p << "\n";
                return 2;
            }
        }
        throng::SceneManager::find(s.world)->playLevelFile(levelFile);
    }
    s.openFacilities(data, watched ? "" : "dummy", levelFile.empty());
    throng::Vec2 screen(1080, 1920);
    throng::GlRenderer* renderer = nullptr;
    if (window) {
        screen = throng::Vec2(static_cast<float>(window->width()), static_cast<float>(window->height()));
        auto owned = std::make_unique<throng::GlRenderer>(s.world);
        renderer = owned.get();
        renderer->setViewport(window->width(), window->height());
        s.world.addSystem(std::move(owned));
    }
    s.world.input().setScreenSize(screen);

    // Through the core scene on a fresh data folder the demo is level 1 won
    // by a recorded session; a level played on its own gets the built-in drag.
    const bool viaCore = o.scene == "0";
    bool recordedDemo = false;
    if (!scripted && viaCore && levelFile.empty()) {
        try {
            trace = throng::readTraceFile(s.assets.resolve(kDemoTrace).string());
            recordedDemo = true;
        } catch (const std::exception& e) {
            throng::log().warn("play: the demo '{}' cannot be read ({}); steering with the built-in drag", kDemoTrace,
                               e.what());
        }
    }
    throng::ScriptedInput input(scripted || recordedDemo ? std::move(trace) : builtInDrag(screen.x / 1080.0f, 0.0));
    input.setClickResolver(throng::UiSystem::clickResolver(s.world));
    // Recording wraps the live input, so what is written is what was played.
    throng::InputSource& live = watched ? window->pointerInput() : static_cast<throng::InputSource&>(input);
    throng::InputRecorder recorder(live);
    s.world.setInputSource(o.record.empty() ? &live : static_cast<throng::InputSource*>(&recorder));
    if (!s.loadOrReport(o.scene, "throng play", err)) return 2;

    if (!levelFile.empty())
        out << "Playing " << levelFile.string() << " as the current level";
    else
        out << "Playing " << (viaCore ? "the game" : "scene " + o.scene);
    if (window)
        out << " in a " << window->width() << "x" << window->height() << " window";
    else
        out << " headless";
    if (watched && levelFile.empty())
        out << (data.writable() ? ", progress kept in " + data.path().string() : std::string(", progress not kept"))
            << ":\n  press to start, drag sideways to steer; F11 for the whole screen; Escape quits.\n";
    else if (watched)
        out << ", the saved progress left alone:\n  press to start, drag sideways to steer; F11 for the whole screen; "
               "Escape quits.\n";
    else if (scripted)
        out << " with the input of " << o.input << ":\n";
    else if (recordedDemo)
        out << " with the demo's recorded steering (" << kDemoTrace << "):\n";
    else
        out << " with a built-in drag:\n  tap at 0.5 s, drag right from 1 s to 2 s, left from 2 s to 4 s, release at "
               "4.05 s.\n";
    out.flush();

    const double limit = o.seconds ? *o.seconds : (watched ? std::numeric_limits<double>::infinity() : 60.0);
    PlayReport report(out, watched);
    std::size_t nextShot = 0;
    double endAt = -1;
    // Screenshot runs go as fast as they can; any other window keeps to the
    // game's target frame rate, whatever the display's refresh.
    const bool paced = window && shots.empty();
    throng::SteadyFrameClock clock;
    std::optional<throng::FramePacer> pacer;
    if (paced)
        pacer.emplace(clock, *window);
    else if (window)
        window->setSwapInterval(0);
    while (s.world.time() + 1e-9 < limit) {
        if (window) {
            if (!window->pumpEvents()) break;
            // Folded away, the game waits, as a phone's does in the
            // background; the clock restarts when it comes back.
            if (watched && window->isMinimized()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                pacer->restart();
                continue;
            }
            // The window may have been resized or turned: the camera and the
            // interface follow the new shape from this frame.
            const throng::Vec2 now(static_cast<float>(window->width()), static_cast<float>(window->height()));
            if (now != screen) {
                screen = now;
                s.world.input().setScreenSize(screen);
                renderer->setViewport(window->width(), window->height());
            }
        }
        // Played by hand, game time keeps to the clock (a slow frame counts
        // its real time, up to a tenth of a second); a trace or the demo
        // keeps its own steps, so it plays as it does headless.
        const double real = pacer ? pacer->beginFrame() : kFrameDt;
        double dt = kFrameDt;
        if (scripted)
            dt = input.frameDelta(s.world.time(), kFrameDt);
        else if (watched)
            dt = real;
        // Not recording, the recorder is left out: by hand every frame's
        // delta differs, and it would note each one.
        if (!o.record.empty()) recorder.frameBegins(s.world.time(), dt);
        s.world.runFrame(dt);
        const double t = s.world.time();
        if (window) {
            while (nextShot < shots.size() && t + 1e-9 >= shots[nextShot].at) {
                std::string error;
                if (!window->writeScreenshot(shots[nextShot].file, error)) {
                    err << "throng play: " << error << "\n";
                    return 2;
                }
                out << fmt::format("  {:6.2f} s  screenshot written to {} ({} draw calls for {} instances)\n", t,
                                   shots[nextShot].file, renderer->drawCalls(), renderer->instancesDrawn());
                ++nextShot;
            }
            if (pacer)
                pacer->present(s.world.app().targetFrameRate);
            else
                window->swap();
        }
        if (report.afterFrame(s.world) && builtIn && shots.empty() && endAt < 0) endAt = t + 1.0;
        if (endAt >= 0 && t >= endAt) break;
        if (!shots.empty() && nextShot == shots.size()) break;
    }
    if (nextShot < shots.size()) {
        err << "throng play: the play ended before " << shots[nextShot].file << " could be taken at "
            << shots[nextShot].at << " s\n";
        return 2;
    }
    if (!o.record.empty()) {
        std::string error;
        if (!recorder.write(o.record, error)) {
            err << "throng play: " << error << "\n";
            return 2;
        }
        out << fmt::format(
            "  input written to {}; replay it with: ./throng simulate {}{} --input {} --screen {}x{} --frames {}\n",
            o.record, o.scene, o.level.empty() ? "" : " --level " + o.level, o.record, static_cast<int>(screen.x),
            static_cast<int>(screen.y), s.world.frameCount());
    }
    if (!o.dump.empty() && !writeJsonFile(o.dump, throng::dumpState(s.world), err)) return 2;
    if (LevelRewardManager::instance(s.world))
        out << "  multiplier reached: X" << LevelRewardManager::instance(s.world)->returnCurrentX() << "\n";
    if (DiamondsInLevelManager::instance(s.world))
        out << "  diamonds collected: " << DiamondsInLevelManager::instance(s.world)->returnTotalDiamonds() << "\n";
    return 0;
}

}  // namespace app
