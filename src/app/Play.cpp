#include "app/Play.h"

#include <cmath>
#include <ostream>

#include "app/Session.h"
#include "fmt/format.h"
#include "app/Simulate.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InputTrace.h"
#include "platform/scene/StateDump.h"
#include "level_objects/DiamondsInLevelManager.h"
#include "level_objects/LevelRewardManager.h"
#include "run/CustomSplineFollower.h"
#include "run/PlayerMovement.h"

namespace app {

namespace {
// A tap, then a drag to the right for a second and back to the left for two,
// then a release: the swerve within its limits.
std::vector<throng::TraceEvent> builtInDrag() {
    using E = throng::TraceEvent;
    std::vector<E> ev;
    const float y = 500;
    ev.push_back({0.5, E::Type::Down, {540, y}, {}, 0});
    ev.push_back({0.55, E::Type::Up, {540, y}, {}, 0});
    ev.push_back({1.0, E::Type::Down, {540, y}, {}, 0});
    float x = 540;
    for (double t = 1.05; t <= 2.0 + 1e-9; t += 0.05) ev.push_back({t, E::Type::Move, {x += 12, y}, {}, 0});
    for (double t = 2.05; t <= 4.0 + 1e-9; t += 0.05) ev.push_back({t, E::Type::Move, {x -= 12, y}, {}, 0});
    ev.push_back({4.05, E::Type::Up, {x, y}, {}, 0});
    return ev;
}
}  // namespace

int runPlay(const PlayOptions& o, std::ostream& out, std::ostream& err) {
    DataFolder data("");
    Session s(o.assets.empty() ? defaultAssetsFolder() : std::filesystem::path(o.assets));
    s.openFacilities(data.path());
    throng::ScriptedInput input(builtInDrag());
    // Recording wraps the live input, so what is written is what was played.
    throng::InputRecorder recorder(input);
    if (!o.record.empty()) s.world.setInputSource(&recorder);
    else s.world.setInputSource(&input);
    try {
        s.load(o.scene);
    } catch (const throng::SceneLoadError& e) {
        err << "throng play: the scene cannot be played:\n";
        for (const auto& p : e.problems) err << "  " << p << "\n";
        return 2;
    }
    out << "Playing scene " << o.scene << " headless (the game window comes later) with a built-in drag:\n"
        << "  tap at 0.5 s, drag right from 1 s to 2 s, left from 2 s to 4 s, release at 4.05 s.\n";

    const double dt = 1.0 / 60.0;
    const auto frames = static_cast<int64_t>(std::ceil(o.seconds / dt - 1e-9));
    bool wasMoving = false, reportedEnd = false;
    std::size_t shownCalls = 0;
    double endAt = -1;
    double nextReport = 0.5;
    for (int64_t i = 0; i < frames; ++i) {
        recorder.frameBegins(s.world.time(), dt);
        s.world.runFrame(dt);
        const double t = s.world.time();
        PlayerMovement* leader = PlayerMovement::instance.get();
        if (!leader) continue;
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
