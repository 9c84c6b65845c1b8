#include "app/Play.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/DemoSteering.h"
#include "app/ScenesPlayed.h"
#include "app/Session.h"
#include "app/Simulate.h"
#include "flow/RunEnded.h"
#include "fmt/format.h"
#include "level_objects/DiamondsInLevelManager.h"
#include "level_objects/LevelRewardManager.h"
#include "platform/haptics/Haptics.h"
#include "platform/render/FramePacer.h"
#include "platform/render/gl/GameWindow.h"
#include "platform/scene/StateDump.h"
#include "run/CustomSplineFollower.h"
#include "run/PlayerMovement.h"

namespace app {

namespace {

constexpr double kFrameDt = 1.0 / 60.0;

// Who steers: a trace (`--input`), the demo (headless, `--demo` or
// screenshots), or the player at the controls, whose progress and sound the
// game keeps.
struct PlayMode {
    bool scripted, demo, byHand;
};

PlayMode modeOf(const PlayOptions& o) {
    // A trace played over the player's own play is a play by hand.
    const bool over = o.inputOverPlayer && !o.input.empty();
    const bool scripted = !o.input.empty() && !over;
    const bool demo = !scripted && !over && (o.headless || o.demo || !o.screenshots.empty());
    return {scripted, demo, !o.headless && !scripted && !demo};
}

// Tells what happens in a play as it happens: the run starting, where the
// leader goes, levels loading, won and lost.
class PlayReport {
public:
    // Listens from before the scene loads, so nothing the load does is missed.
    PlayReport(throng::World& world, std::ostream& out, bool showHaptics) : world_(world), out_(out) {
        endings_ = world.events().listen<RunEnded>([this](const RunEnded& e) {
            news_ += fmt::format("  {:6.2f} s  {}\n", world_.time(), e.won ? "level won" : "level lost");
            ended_ = true;
        });
        // A desktop has no motor to buzz: the player reads the taps.
        if (showHaptics)
            taps_ = world.events().listen<throng::HapticTap>([this](const throng::HapticTap& tap) {
                news_ += fmt::format("  {:6.2f} s  haptic: {} tap\n", world_.time(), throng::impactName(tap.kind));
            });
    }

    // True once the level has been won or lost.
    bool afterFrame() {
        const double t = world_.time();
        for (const throng::Scene* scene : scenes_.look(world_)) {
            out_ << fmt::format("  {:6.2f} s  {} loaded\n", t, scene->name);
            wasMoving_ = false;
            reportedEnd_ = false;
            runStartedAt_ = -1;
        }
        if (PlayerMovement* leader = PlayerMovement::instance(world_).get()) leaderFrame(*leader, t);
        // What was heard in the frame comes after where the leader went.
        out_ << news_;
        news_.clear();
        const bool ended = std::exchange(ended_, false);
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

    throng::World& world_;
    std::ostream& out_;
    throng::Events::Listening endings_, taps_;
    std::string news_;
    bool ended_ = false;
    ScenesPlayed scenes_;
    bool wasMoving_ = false, reportedEnd_ = false;
    double nextReport_ = 0, runStartedAt_ = -1;
};

// The command line takes any double; infinity would play for ever headless,
// or wait for a screenshot that never comes.
bool checkTimes(const PlayOptions& o, const std::vector<Screenshot>& shots, std::ostream& err) {
    if (o.seconds && !(std::isfinite(*o.seconds) && *o.seconds > 0)) {
        err << "throng play: --seconds " << *o.seconds << ": must be a finite number above 0\n";
        return false;
    }
    for (const Screenshot& shot : shots)
        if (!(std::isfinite(shot.at) && shot.at >= 0)) {
            err << "throng play: --at " << shot.at << ": must be a finite number, 0 or more\n";
            return false;
        }
    return true;
}

SessionOptions sessionOptionsOf(const PlayOptions& o, const PlayMode& mode) {
    SessionOptions so(o, "throng play");
    so.steering = mode.byHand ? SessionOptions::Steering::Player : SessionOptions::Steering::Demo;
    so.record = !o.record.empty();
    so.inputOverPlayer = o.inputOverPlayer;
    // The report hears the run's events; nothing reads the calls.
    so.keepCalls = false;
    so.levelBeforeData = true;
    if (!o.headless)
        so.openWindow = [&o](std::string& error) -> std::unique_ptr<throng::Window> {
            auto window = throng::openGameWindow("Throng", o.windowWidth, o.windowHeight, error, o.fullscreen);
            if (!window) error += " (--headless plays without a window)";
            return window;
        };
    return so;
}

void tellWhatPlays(const PlayOptions& o, const PlayMode& mode, Session& s, std::ostream& out) {
    if (!s.levelFile().empty())
        out << "Playing " << s.levelFile().string() << " as the current level";
    else
        out << "Playing " << (o.scene == "0" ? "the game" : "scene " + o.scene);
    out << " " << s.window().describe();
    // A page has no keys of the window's: the browser has its own.
    const char* keys = o.hostPaced ? ".\n" : "; F11 for the whole screen; Escape quits.\n";
    if (!o.input.empty() && o.inputOverPlayer) out << " with the input of " << o.input << " over the player's";
    if (mode.byHand && s.levelFile().empty())
        out << (s.data().writable() ? ", progress kept in " + s.data().path().string()
                                    : std::string(", progress not kept"))
            << ":\n  press to start, drag sideways to steer" << keys;
    else if (mode.byHand)
        out << ", the saved progress left alone:\n  press to start, drag sideways to steer" << keys;
    else if (mode.scripted)
        out << " with the input of " << o.input << ":\n";
    else if (s.steeredByRecordedDemo())
        out << " with the demo's recorded steering (" << kDemoTrace << "):\n";
    else
        out << " with a built-in drag:\n  tap at 0.5 s, drag right from 1 s to 2 s, left from 2 s to 4 s, release at "
               "4.05 s.\n";
    out.flush();
}

}  // namespace

// The play's frames, until the time is up, the window closes, a demo's
// level has ended a second ago or the last screenshot is written.
struct PlayRun::State {
    State(const PlayOptions& o, PlayMode mode, std::vector<Screenshot> shots, std::unique_ptr<Session> s,
          std::ostream& out, std::ostream& err)
        : o(o),
          mode(mode),
          shots(std::move(shots)),
          s(std::move(s)),
          out(out),
          err(err),
          report(this->s->world, out, mode.byHand),
          // Screenshot runs go as fast as they can; any other window keeps
          // to the game's target frame rate, whatever the display's refresh,
          // unless the host paces the frames.
          timing(clock, this->s->window(), !o.headless && this->shots.empty() && !o.hostPaced),
          limit(o.seconds ? *o.seconds : (mode.byHand ? std::numeric_limits<double>::infinity() : 60.0)) {}

    // The real time since the frame before, for a host that paces the frames.
    double hostFrameDelta() {
        const double now = clock.now();
        const double dt = lastFrame < 0 ? kFrameDt : std::min(now - lastFrame, throng::FramePacer::kLongestFrame);
        lastFrame = now;
        return std::max(dt, 1e-6);
    }

    PlayOptions o;
    PlayMode mode;
    std::vector<Screenshot> shots;
    std::unique_ptr<Session> s;
    std::ostream& out;
    std::ostream& err;
    PlayReport report;
    throng::SteadyFrameClock clock;
    throng::FrameTiming timing;
    double limit;
    std::size_t nextShot = 0;
    double endAt = -1, lastFrame = -1;
    bool failed = false;
};

PlayRun::PlayRun(std::unique_ptr<State> state) : s_(std::move(state)) {}
PlayRun::~PlayRun() = default;

Session& PlayRun::session() { return *s_->s; }

std::unique_ptr<PlayRun> PlayRun::start(const PlayOptions& o, std::ostream& out, std::ostream& err, int& exitCode) {
    exitCode = 2;
    const PlayMode mode = modeOf(o);
    std::vector<Screenshot> shots = o.screenshots;
    std::stable_sort(shots.begin(), shots.end(), [](const Screenshot& a, const Screenshot& b) { return a.at < b.at; });
    if (!checkTimes(o, shots, err)) return nullptr;
    std::unique_ptr<Session> s = Session::open(sessionOptionsOf(o, mode), err);
    if (!s) return nullptr;
    auto state = std::make_unique<State>(o, mode, std::move(shots), std::move(s), out, err);
    if (!state->s->start(err)) return nullptr;
    tellWhatPlays(o, mode, *state->s, out);
    exitCode = 0;
    return std::unique_ptr<PlayRun>(new PlayRun(std::move(state)));
}

bool PlayRun::step() {
    State& p = *s_;
    Session& s = *p.s;
    if (!(s.world.time() + 1e-9 < p.limit)) return false;
    throng::Window& window = s.window();
    if (!window.pumpEvents()) return false;
    // Folded away, the game waits, as a phone's does in the background;
    // the clock restarts when it comes back.
    if (p.mode.byHand && window.isMinimized()) {
        p.timing.idle();
        p.lastFrame = -1;
        return true;
    }
    // The window may have been resized or turned: the camera and the
    // interface follow the new shape from this frame.
    s.world.input().setScreenSize(
        throng::Vec2(static_cast<float>(window.width()), static_cast<float>(window.height())));
    // Played by hand, game time keeps to the clock (a slow frame counts
    // its real time, up to a tenth of a second); a trace or the demo
    // keeps its own steps, so it plays as it does headless.
    const double real = p.o.hostPaced ? p.hostFrameDelta() : p.timing.beginFrame(kFrameDt);
    double dt = p.mode.scripted ? s.frameDelta(kFrameDt) : p.mode.byHand ? real : kFrameDt;
    if (p.o.inputOverPlayer && !p.o.input.empty()) dt = s.traceIsOver() ? real : s.frameDelta(kFrameDt);
    s.runFrame(dt);
    const double t = s.world.time();
    for (; p.nextShot < p.shots.size() && t + 1e-9 >= p.shots[p.nextShot].at; ++p.nextShot) {
        std::string error;
        if (!window.writeScreenshot(p.shots[p.nextShot].file, error)) {
            p.err << "throng play: " << error << "\n";
            p.failed = true;
            return false;
        }
        const throng::DrawCount drawn = window.drawn();
        p.out << fmt::format("  {:6.2f} s  screenshot written to {} ({} draw calls for {} instances)\n", t,
                             p.shots[p.nextShot].file, drawn.drawCalls, drawn.instances);
    }
    p.timing.present(s.world.app().targetFrameRate);
    if (p.report.afterFrame() && p.mode.demo && p.shots.empty() && p.endAt < 0) p.endAt = t + 1.0;
    if (p.endAt >= 0 && t >= p.endAt) return false;
    return p.shots.empty() || p.nextShot < p.shots.size();
}

namespace {

// After the last frame: the recorded input, the dump and the level's
// figures; false when a file could not be written.
bool tellTheEnd(const PlayOptions& o, Session& s, std::ostream& out, std::ostream& err) {
    if (!o.record.empty()) {
        std::string error;
        if (!s.writeRecord(o.record, error)) {
            err << "throng play: " << error << "\n";
            return false;
        }
        const throng::Vec2 screen = s.world.input().screenSize();
        out << fmt::format(
            "  input written to {}; replay it with: ./throng simulate {}{} --input {} --screen {}x{} --frames {}\n",
            o.record, o.scene, o.level.empty() ? "" : " --level " + o.level, o.record, static_cast<int>(screen.x),
            static_cast<int>(screen.y), s.world.frameCount());
    }
    if (!o.dump.empty() && !writeJsonFile(o.dump, throng::dumpState(s.world), err)) return false;
    if (LevelRewardManager::instance(s.world))
        out << "  multiplier reached: X" << LevelRewardManager::instance(s.world)->returnCurrentX() << "\n";
    if (DiamondsInLevelManager::instance(s.world))
        out << "  diamonds collected: " << DiamondsInLevelManager::instance(s.world)->returnTotalDiamonds() << "\n";
    return true;
}

}  // namespace

int PlayRun::finish() {
    State& p = *s_;
    if (p.failed) return 2;
    if (p.nextShot < p.shots.size()) {
        p.err << "throng play: the play ended before " << p.shots[p.nextShot].file << " could be taken at "
              << p.shots[p.nextShot].at << " s\n";
        return 2;
    }
    return tellTheEnd(p.o, *p.s, p.out, p.err) ? 0 : 2;
}

int runPlay(const PlayOptions& o, std::ostream& out, std::ostream& err) {
    int code = 0;
    const std::unique_ptr<PlayRun> run = PlayRun::start(o, out, err, code);
    if (!run) return code;
    while (run->step()) {
    }
    return run->finish();
}

}  // namespace app
