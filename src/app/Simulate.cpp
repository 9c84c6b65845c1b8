/*
 * Plays a scene without a window for a fixed number of frames and writes down what happened. Bad
 * arguments are refused before a session is opened. Watched types and fields are checked through a
 * callback handed to Session::open, and watched objects are judged after the last frame, since a
 * scene may bring them in late. The dump and report are written only once that has passed. The
 * watches are the state shared by these steps: parsing fills their names, sampling adds to them
 * around each frame, and the report copies their samples out.
 */
#include "app/Simulate.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <ostream>

#include "app/ScenesPlayed.h"
#include "app/Session.h"
#include "platform/scene/Registry.h"
#include "platform/scene/StateDump.h"

namespace app {

using throng::Json;

// Splits at the first 'x', so "1080x1920" gives "1080" and "1920", while "10x20x30" fails because
// its second side is "20x30".
bool parseScreen(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    // from_chars takes no sign, space or overflow: each side is all digits
    // and fits an int, or the text is no size.
    const auto side = [](const char* from, const char* to, int& v) {
        const auto [stop, ec] = std::from_chars(from, to, v);
        // The number must use up the whole side, so "1080p" fails at the p. A leading minus is
        // read as part of a number, and it is v > 0 that refuses "-5" as well as 0.
        return ec == std::errc() && stop == to && from != to && v > 0;
    };
    int ww = 0, hh = 0;
    if (!side(text.data(), text.data() + x, ww) || !side(text.data() + x + 1, text.data() + text.size(), hh))
        return false;
    // Written only when both sides are good, so a failed parse leaves the caller's size as it was.
    w = ww;
    h = hh;
    return true;
}

namespace {

// One watched field: the key as given, its three parts, and the [time, value] pairs gathered so
// far. A pair is kept only when the value differs from the one before.
struct Watch {
    std::string key, path, type, field;
    Json samples = Json::array();
    Json last;
    bool sampled = false;
    // Whether any sample found the object, and the component on it.
    bool objectSeen = false, componentSeen = false;
};

// The last colon ends the path and the first dot after it ends the type, so a path may itself hold
// colons and dots. In "Track/Follower:CustomSplineFollower.currentIndex" the colon is at 14 and
// the dot at 35, giving a type of 20 characters from 15. An empty path, type or field is refused
// before w is touched.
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

// Adds a pair only on a change: values 5, 5, 7 in three frames leave two pairs, and a reader takes
// each value to hold until the next pair's time.
void sample(const throng::World& world, Watch& w) {
    if (const throng::Object* o = world.find(w.path)) {
        w.objectSeen = true;
        // Once set, the flag stays set, so a component that is later removed still counts as seen.
        for (const auto& c : o->components()) w.componentSeen = w.componentSeen || c->typeName() == w.type;
    }
    Json v = throng::dumpField(world, w.path, w.type, w.field);
    // The sampled flag is needed because last starts as null: without it, a first value of null
    // would look unchanged and go unrecorded.
    if (w.sampled && v == w.last) return;
    // The value is copied into the pair here, so it can be moved into last only afterwards.
    w.samples.push_back(Json::array({throng::dumpTime(world.time()), v}));
    w.last = std::move(v);
    w.sampled = true;
}

// Whether each watch's type has its field, told on `err` when not.
bool knowsWatchedFields(const std::vector<Watch>& watches, std::ostream& err) {
    for (const auto& w : watches) {
        const throng::TypeInfo* type = throng::Registry::global().find(w.type);
        if (!type) {
            err << "throng simulate: --watch '" << w.key << "': there is no component type '" << w.type << "'\n";
            return false;
        }
        if (!type->findField(w.field)) {
            err << "throng simulate: --watch '" << w.key << "': " << w.type << " has no field '" << w.field << "'\n";
            return false;
        }
    }
    return true;
}

}  // namespace

// Replaces whatever the file held with JSON indented by two spaces and a closing newline.
bool writeJsonFile(const std::string& path, const Json& j, std::ostream& err) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (f) f << j.dump(2) << '\n';
    // A failed open skips the write above and is reported by this same test.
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
    // Written as the negation of the good case so that NaN, which fails every such comparison, is
    // refused too.
    if (!(o.frameDt > 0) || !(o.frameDt <= throng::kLongestFrameDt)) {
        err << "throng simulate: --frame-dt " << o.frameDt << ": a frame step must be above 0 and at most "
            << throng::kLongestFrameDt << " s\n";
        return 2;
    }
    // Checked even when a frame count is also given and the seconds go unused.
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
    SessionOptions so(o, "throng simulate");
    // Only a report reads the calls; the summary needs their count alone.
    so.keepCalls = !o.report.empty();
    so.seed = o.seed;
    so.screenWidth = o.screenWidth;
    so.screenHeight = o.screenHeight;
    // A watch's type and field are known before anything runs; its object
    // may come with a later load, so that is judged after the run.
    so.checkNames = [&watches](std::ostream& e) { return knowsWatchedFields(watches, e); };
    const std::unique_ptr<Session> opened = Session::open(so, err);
    if (!opened || !opened->start(err)) return 2;
    Session& s = *opened;

    int64_t frames = 0;
    // A frame count wins over seconds, and with neither the run is 60 s. At a step of 1/60 that is
    // 3600 frames; the small amount taken off before rounding up keeps a quotient a hair above
    // 3600 from becoming 3601. A real remainder still gets its frame: 0.04 s gives 2.4, so 3.
    if (o.frames)
        frames = *o.frames;
    else
        frames = static_cast<int64_t>(std::ceil(o.seconds.value_or(60.0) / o.frameDt - 1e-9));

    ScenesPlayed played;
    played.look(s.world);
    // Sampled before the first frame as well, so a run of 0 frames still has one sample for each
    // watch.
    for (auto& w : watches) sample(s.world, w);
    double dt = o.frameDt;
    for (int64_t i = 0; i < frames; ++i) {
        // The step is carried from frame to frame, so one set by the trace holds until the trace
        // sets another. The number of frames is already fixed, so such steps change the game time
        // played, not the count.
        dt = s.frameDelta(dt);
        s.runFrame(dt);
        played.look(s.world);
        for (auto& w : watches) sample(s.world, w);
    }
    // A watch on what the run never had would only have sampled nulls.
    for (const auto& w : watches) {
        // Judged before anything is written, so a watch that found nothing leaves neither dump nor
        // report behind.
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

    // The dump goes first, so it stays on disk if the report then fails.
    if (!o.dump.empty() && !writeJsonFile(o.dump, throng::dumpState(s.world), err)) return 2;
    if (!o.report.empty()) {
        Json r;
        r["frames"] = s.world.frameCount();
        r["time"] = throng::dumpTime(s.world.time());
        r["seed"] = o.seed;
        Json wj = Json::object();
        // Keyed by the watch's text, so the same watch given twice makes one entry.
        for (auto& w : watches) wj[w.key] = w.samples;
        r["watches"] = std::move(wj);
        Json calls = Json::array();
        for (const auto& c : s.world.calls().records()) {
            Json cj;
            cj["t"] = throng::dumpTime(c.t);
            cj["frame"] = c.frame;
            cj["facility"] = c.facility;
            cj["call"] = c.call;
            // An empty target is written as null, not as an empty string.
            cj["target"] = c.target.empty() ? Json(nullptr) : Json(c.target);
            cj["args"] = c.args;
            calls.push_back(std::move(cj));
        }
        r["calls"] = std::move(calls);
        if (!writeJsonFile(o.report, r, err)) return 2;
    }
    out << "simulated " << s.world.frameCount() << " frames (" << s.world.time() << " s of game time, seed " << o.seed
        << "): played " << played.summary() << (s.levelFile().empty() ? "" : " (the saved progress left alone)") << "; "
        << s.world.objectCount() << " objects, " << s.world.calls().count() << " facility calls\n";
    return 0;
}

}  // namespace app
