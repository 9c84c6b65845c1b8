// A long session, as a player would play it: LEVELS levels (1,000 unless
// given) in one world and one data folder, through the core scene, the
// shipped levels cycling as the saved progress moves on. The player steers
// with seeded random drags: toward the gate it picks of each pair ahead and
// around each trap, with a careless level now and then that picks at random
// and ignores the traps, and drifting about between them. A win is followed
// by the win panel's next button, a loss by the death panel's retry button,
// so the mix of wins, losses and retries is the game's answer to the drags,
// and the same seed gives the same session.
//
// Printed: resident memory (VmRSS) at every hundredth level (every tenth of
// the run when it is shorter), then the growth per level from the first of
// those marks to the end (the last 900 levels of 1,000), the first tenth
// being the warm-up where caches fill. It exits 1 only when a level never
// ends (or the next one never comes); memory is judged from the figures.
//
//   ./throng soak [LEVELS] [--seed N]    (or build/release/throng_soak)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/AimAhead.h"
#include "app/ScenesPlayed.h"
#include "app/Session.h"
#include "flow/CoreLoopUi.h"
#include "level_objects/MultiplayerPortal.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/InputTrace.h"
#include "platform/ui/UiSystem.h"
#include "run/PlayerMovement.h"

namespace {

constexpr double kFrameDt = 1.0 / 60.0;
// Far beyond the longest shipped level (about 40 s from load to panel).
constexpr double kLevelTimeout = 240.0;

// Resident memory in KB, from the kernel's own account of this process.
long residentKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// The player: taps to start each level, drags about at random while it
// runs, lifts the finger when the level ends and presses the panel's button
// once it is shown. It reads the game as a player reads the screen: the
// end of the run from the interface's outcome, the button from the layout.
class SoakPlayer final : public throng::InputSource {
public:
    SoakPlayer(throng::World& world, uint32_t seed, throng::Vec2 screen)
        : world_(world), resolve_(throng::UiSystem::clickResolver(world)), random_(seed), screen_(screen) {}

    enum class Outcome { None, Won, Lost };

    // A level scene has come: play it from `t`.
    void levelLoaded(const throng::Scene& scene, double t) {
        phase_ = Phase::WaitTap;
        phaseAt_ = t + 0.5;
        outcome_ = Outcome::None;
        careless_ = random_.value() < 0.3f;
        aim_ = {};
        for (throng::Object* root : scene.roots) aim_.collect(*root);
    }
    Outcome outcome() const { return outcome_; }
    bool pressedButton() const { return phase_ == Phase::Done; }

    void poll(double t, throng::InputEvents& out) override {
        using K = throng::InputEvents::Kind;
        const CoreLoopUi* ui = CoreLoopUi::instance(world_).get();
        if (outcome_ == Outcome::None && ui && (ui->checkIfWon() || ui->checkIfLost()) &&
            (phase_ == Phase::Tapped || phase_ == Phase::Dragging)) {
            outcome_ = ui->checkIfWon() ? Outcome::Won : Outcome::Lost;
            if (held_) out.pointer.push_back({K::Up, at_});
            held_ = false;
            phase_ = Phase::Ended;
        }
        switch (phase_) {
            case Phase::Idle:
            case Phase::Done:
                break;
            case Phase::WaitTap:
                if (t + 1e-9 < phaseAt_) break;
                at_ = throng::Vec2(screen_.x / 2, screen_.y * 0.26f);
                out.pointer.push_back({K::Down, at_});
                out.pointer.push_back({K::Up, at_});
                phase_ = Phase::Tapped;
                phaseAt_ = t + 0.5;
                break;
            case Phase::Tapped:
                if (t + 1e-9 < phaseAt_) break;
                out.pointer.push_back({K::Down, at_});
                held_ = true;
                phase_ = Phase::Dragging;
                newTarget(t);
                break;
            case Phase::Dragging:
                drag(t, out);
                break;
            case Phase::Ended: {
                // The panel comes a second or two after the end; the button
                // is pressed as soon as it is there to press.
                const char* button =
                    outcome_ == Outcome::Won ? "Root/Canvas/WinPanel/NextButton" : "Root/Canvas/DeathPanel/RetryButton";
                if (const std::optional<throng::Vec2> p = resolve_(button)) {
                    out.pointer.push_back({K::Down, *p});
                    out.pointer.push_back({K::Up, *p});
                    phase_ = Phase::Done;
                }
                break;
            }
        }
    }

private:
    enum class Phase { Idle, WaitTap, Tapped, Dragging, Ended, Done };

    // A drift between the things ahead: a sideways offset to wander to.
    void newTarget(double t) {
        drift_ = random_.range(-1.5f, 1.5f);
        phaseAt_ = t + random_.range(0.3f, 2.5f);
        // Now and then the finger is lifted and put down elsewhere.
        lift_ = random_.value() < 0.15f;
    }

    // The sideways offset to steer to: into the gate picked of the nearest
    // pair ahead, or past the nearest trap ahead, whichever comes first;
    // else the drift.
    float wanted(const throng::Object& leader) {
        const auto pick = [this](MultiplayerPortal& first, MultiplayerPortal& other) -> MultiplayerPortal& {
            if (careless_) return random_.value() < 0.5f ? first : other;
            return app::AimAhead::better(first, other);
        };
        return aim_.wanted(leader, pick, !careless_).value_or(drift_);
    }

    void drag(double t, throng::InputEvents& out) {
        using K = throng::InputEvents::Kind;
        if (t + 1e-9 >= phaseAt_) {
            if (lift_ && held_) {
                out.pointer.push_back({K::Up, at_});
                held_ = false;
            }
            newTarget(t);
        }
        if (!held_) {
            at_.x = screen_.x / 2 + random_.range(-0.3f, 0.3f) * screen_.x / 2;
            out.pointer.push_back({K::Down, at_});
            held_ = true;
            return;
        }
        const PlayerMovement* leader = PlayerMovement::instance(world_).get();
        if (!leader) return;
        // The swerve moves the leader by the pixels dragged (about 0.02
        // units a pixel on the shipped levels); a finger moves at most
        // 14 pixels a frame.
        const float w = std::max(leader->xMin, std::min(leader->xMax, wanted(leader->object())));
        const float gap = w - leader->object().localPosition().x;
        const float step = std::max(-14.0f, std::min(14.0f, gap / 0.02f));
        if (std::abs(step) < 0.5f) return;
        at_.x = std::max(0.0f, std::min(screen_.x, at_.x + step));
        out.pointer.push_back({K::Move, at_});
    }

    throng::World& world_;
    throng::ScriptedInput::ClickResolver resolve_;
    throng::Random random_;
    throng::Vec2 screen_;
    Phase phase_ = Phase::Idle;
    Outcome outcome_ = Outcome::None;
    double phaseAt_ = 0;
    float drift_ = 0;
    bool lift_ = false, held_ = false, careless_ = false;
    app::AimAhead aim_;
    throng::Vec2 at_{0.0f};
};

int usage() {
    std::fprintf(stderr, "usage: throng_soak [LEVELS] [--seed N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long levels = 1000;
    uint32_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        char* end = nullptr;
        if (a == "--seed" && i + 1 < argc) {
            seed = static_cast<uint32_t>(std::strtoul(argv[++i], &end, 10));
            if (*end) return usage();
        } else {
            levels = std::strtol(a.c_str(), &end, 10);
            if (*end || levels <= 0 || levels > 10000000) return usage();
        }
    }

    const app::DataFolder data("");
    data.openLog();
    throng::quietConsole();
    app::Session s(app::defaultAssetsFolder());
    // As `simulate` without a report: nothing reads the calls.
    s.world.calls().keep(false);
    s.openFacilities(data, "dummy");
    const throng::Vec2 screen(1080, 1920);
    s.world.input().setScreenSize(screen);
    s.world.random().seed(seed);
    SoakPlayer player(s.world, seed, screen);
    s.world.setInputSource(&player);
    if (!s.loadOrReport("0", "throng_soak", std::cerr)) return 2;

    const long every = levels >= 1000 ? 100 : std::max(1L, levels / 10);
    std::printf("soak: %ld levels, seed %u, a frame of %.4f s; resident memory every %ld levels\n", levels, seed,
                kFrameDt, every);
    std::fflush(stdout);

    app::ScenesPlayed played;
    const auto started = std::chrono::steady_clock::now();
    long ended = 0, won = 0, lost = 0;
    long firstMarkKb = -1, firstMarkLevel = 0;
    std::string level = "the core scene";
    double levelAt = s.world.time();
    bool playing = false;
    auto noteLoads = [&] {
        for (const throng::Scene* scene : played.look(s.world)) {
            if (scene->buildIndex == 0) continue;
            level = scene->file;
            levelAt = s.world.time();
            playing = true;
            player.levelLoaded(*scene, levelAt);
        }
    };
    noteLoads();
    while (ended < levels) {
        s.world.runFrame(kFrameDt);
        noteLoads();
        const double t = s.world.time();
        if (playing && player.outcome() != SoakPlayer::Outcome::None) {
            playing = false;
            levelAt = t;  // from now on, the time the next level takes to come
            ++ended;
            (player.outcome() == SoakPlayer::Outcome::Won ? won : lost)++;
            if (ended % every == 0) {
                const long kb = residentKb();
                if (firstMarkKb < 0) {
                    firstMarkKb = kb;
                    firstMarkLevel = ended;
                }
                std::printf(
                    "  level %6ld  %-20s resident %8.1f MB  (won %ld, lost and retried %ld; %.0f s of game time)\n",
                    ended, level.c_str(), kb / 1024.0, won, lost, t);
                std::fflush(stdout);
            }
        }
        if (t - levelAt > kLevelTimeout) {
            std::printf("soak: level %ld (%s) never %s: %.0f s of game time since it loaded\n", ended + 1,
                        level.c_str(), playing ? "ended" : "gave way to the next", t - levelAt);
            return 1;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long lastKb = residentKb();
    std::printf("soak: %ld levels ended (%ld won, %ld lost and retried) in %lld frames, %.0f s of game time, %.1f s\n",
                ended, won, lost, static_cast<long long>(s.world.frameCount()), s.world.time(), seconds);
    if (ended > firstMarkLevel)
        std::printf(
            "soak: resident memory %.1f MB at level %ld, %.1f MB at level %ld: %+.2f KB per level over the "
            "last %ld levels\n",
            firstMarkKb / 1024.0, firstMarkLevel, lastKb / 1024.0, ended,
            static_cast<double>(lastKb - firstMarkKb) / static_cast<double>(ended - firstMarkLevel),
            ended - firstMarkLevel);
    return 0;
}
