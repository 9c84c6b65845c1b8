#include "app/Simulate.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <ostream>

#include "app/LevelFile.h"
#include "app/ScenesPlayed.h"
#include "app/Session.h"
#include "platform/core/Log.h"
#include "platform/input/InputTrace.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/StateDump.h"
#include "platform/ui/UiSystem.h"

namespace app {

using throng::Json;

bool parseScreen(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    // from_chars takes no sign, space or overflow: each side is all digits
    // and fits an int, or the text is no size.
    const auto side = [](const char* from, const char* to, int& v) {
        const auto [stop, ec] = std::from_chars(from, to, v);
        return ec == std::errc() && stop == to && from != to && v > 0;
    };
    int ww = 0, hh = 0;
    if (!side(text.data(), text.data() + x, ww) || !side(text.data() + x + 1, text.data() + text.size(), hh))
        return false;
    w = ww;
    h = hh;
    return true;
}

namespace {

struct Watch {
    std::string key, path, type, field;
    Json samples = Json::array();
    Json last;
    bool sampled = false;
    // Whether any sample found the object, and the component on it.
    bool objectSeen = false, componentSeen = false;
};

bool parseWatch(const std::string& key, Watch& w) {
    auto colon = key.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    auto dot = key.find('.', colon);
    if (dot == std::string::npos || dot == colon + 1 || dot + 1 >= key.size()) return false;
    w.key = key;
    w.path = key.substr(0, colon);
    w.type = key.substr(colon + 1, dot - colon - 1);
    w.field = key.substr(dot + 1);
    return true;
}

void sample(const throng::World& world, Watch& w) {
    if (const throng::Object* o = world.find(w.path)) {
        w.objectSeen = true;
        for (const auto& c : o->components()) w.componentSeen = w.componentSeen || c->typeName() == w.type;
    }
    Json v = throng::dumpField(world, w.path, w.type, w.field);
    if (w.sampled && v == w.last) return;
    w.samples.push_back(Json::array({throng::detail::floatJson(world.time(), false), v}));
    w.last = std::move(v);
    w.sampled = true;
}

}  // namespace

bool writeJsonFile(const std::string& path, const Json& j, std::ostream& err) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (f) f << j.dump(2) << '\n';
    if (!f) {
        err << "throng: cannot write " << path << "\n";
        return false;
    }
    return true;
}

namespace {
// About 190 days of game time at 60 frames a second: more is a typo, not a run.
constexpr int64_t kMostFrames = 1'000'000'000;
}  // namespace

int runSimulate(const SimulateOptions& o, std::ostream& out, std::ostream& err) {
    if (!(o.frameDt > 0) || !(o.frameDt <= throng::kLongestFrameDt)) {
        err << "throng simulate: --frame-dt " << o.frameDt << ": a frame step must be above 0 and at most "
            << throng::kLongestFrameDt << " s\n";
        return 2;
    }
    if (o.seconds && !(*o.seconds >= 0 && std::isfinite(*o.seconds))) {
        err << "throng simulate: --seconds " << *o.seconds << ": must be a finite number, 0 or more\n";
        return 2;
    }
    if (o.frames && (*o.frames < 0 || *o.frames > kMostFrames)) {
        err << "throng simulate: --frames " << *o.frames << ": must be 0 or more, and at most " << kMostFrames << "\n";
        return 2;
    }
    // Asked before the division, whose result may not fit the frame count.
    if (!o.frames && !(o.seconds.value_or(60.0) / o.frameDt <= static_cast<double>(kMostFrames))) {
        err << "throng simulate: --seconds " << o.seconds.value_or(60.0) << " at --frame-dt " << o.frameDt
            << " would be more than " << kMostFrames << " frames\n";
        return 2;
    }
    std::vector<Watch> watches;
    for (const auto& key : o.watches) {
        Watch w;
        if (!parseWatch(key, w)) {
            err << "throng simulate: --watch '" << key
                << "': expected PATH:Type.field, e.g. Track/Follower:CustomSplineFollower.currentIndex\n";
            return 2;
        }
        watches.push_back(std::move(w));
    }
    std::vector<throng::TraceEvent> trace;
    if (!o.input.empty()) {
        try {
            trace = throng::readTraceFile(o.input);
        } catch (const throng::TraceError& e) {
            err << "throng simulate: " << e.what() << "\n";
            return 2;
        }
    }

    const DataFolder data(o.dataDir);
    data.openLog();
    if (o.verbose)
        throng::verboseConsole();
    else
        throng::quietConsole();

    Session s(o.assets.empty() ? defaultAssetsFolder() : std::filesystem::path(o.assets));
    // Only a report reads the calls; the summary needs their count alone.
    s.world.calls().keep(!o.report.empty());
    // A watch's type and field are known before anything runs; its object
    // may come with a later load, so that is judged after the run.
    for (const auto& w : watches) {
        const throng::TypeInfo* type = throng::Registry::global().find(w.type);
        if (!type) {
            err << "throng simulate: --watch '" << w.key << "': there is no component type '" << w.type << "'\n";
            return 2;
        }
        if (!type->findField(w.field)) {
            err << "throng simulate: --watch '" << w.key << "': " << w.type << " has no field '" << w.field << "'\n";
            return 2;
        }
    }
    std::filesystem::path levelFile;
    try {
        levelFile = levelFileOf(o.scene, o.level, s.assets);
        // A level file named apart from the scene is checked before the run,
        // as the scene is when it loads.
        if (!o.level.empty() && !levelFile.empty()) s.loader.checkPath(levelFile);
    } catch (const throng::AssetError& e) {
        err << "throng simulate: --level: " << e.what() << "\n";
        return 2;
    } catch (const throng::SceneLoadError& e) {
        err << "throng simulate: the level file cannot be played:\n";
        for (const auto& p : e.problems) err << "  " << p << "\n";
        return 2;
    }
    if (!levelFile.empty()) throng::SceneManager::find(s.world)->playLevelFile(levelFile);
    // The saved progress is the player's: a level file played on its own
    // leaves it alone.
    s.openFacilities(data, "dummy", levelFile.empty());
    throng::ScriptedInput input(std::move(trace));
    input.setClickResolver(throng::UiSystem::clickResolver(s.world));
    s.world.setInputSource(&input);
    s.world.random().seed(o.seed);
    s.world.input().setScreenSize(throng::Vec2(static_cast<float>(o.screenWidth), static_cast<float>(o.screenHeight)));
    if (!s.loadOrReport(o.scene, "throng simulate", err)) return 2;

    int64_t frames = 0;
    if (o.frames)
        frames = *o.frames;
    else
        frames = static_cast<int64_t>(std::ceil(o.seconds.value_or(60.0) / o.frameDt - 1e-9));

    ScenesPlayed played;
    played.look(s.world);
    for (auto& w : watches) sample(s.world, w);
    double dt = o.frameDt;
    for (int64_t i = 0; i < frames; ++i) {
        dt = input.frameDelta(s.world.time(), dt);
        s.world.runFrame(dt);
        played.look(s.world);
        for (auto& w : watches) sample(s.world, w);
    }
    // A watch on what the run never had would only have sampled nulls.
    for (const auto& w : watches) {
        if (!w.objectSeen) {
            err << "throng simulate: --watch '" << w.key << "': no object '" << w.path << "' in any frame of the run\n";
            return 2;
        }
        if (!w.componentSeen) {
            err << "throng simulate: --watch '" << w.key << "': the object '" << w.path << "' never had a " << w.type
                << "\n";
            return 2;
        }
    }

    if (!o.dump.empty() && !writeJsonFile(o.dump, throng::dumpState(s.world), err)) return 2;
    if (!o.report.empty()) {
        Json r;
        r["frames"] = s.world.frameCount();
        r["time"] = throng::detail::floatJson(s.world.time(), false);
        r["seed"] = o.seed;
        Json wj = Json::object();
        for (auto& w : watches) wj[w.key] = w.samples;
        r["watches"] = std::move(wj);
        Json calls = Json::array();
        for (const auto& c : s.world.calls().records()) {
            Json cj;
            cj["t"] = throng::detail::floatJson(c.t, false);
            cj["frame"] = c.frame;
            cj["facility"] = c.facility;
            cj["call"] = c.call;
            cj["target"] = c.target.empty() ? Json(nullptr) : Json(c.target);
            cj["args"] = c.args;
            calls.push_back(std::move(cj));
        }
        r["calls"] = std::move(calls);
        if (!writeJsonFile(o.report, r, err)) return 2;
    }
    out << "simulated " << s.world.frameCount() << " frames (" << s.world.time() << " s of game time, seed " << o.seed
        << "): played " << played.summary() << (levelFile.empty() ? "" : " (the saved progress left alone)") << "; "
        << s.world.objectCount() << " objects, " << s.world.calls().count() << " facility calls\n";
    return 0;
}

}  // namespace app
