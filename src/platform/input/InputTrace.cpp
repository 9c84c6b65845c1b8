/*
 * Loads a scripted input trace and plays it back frame by frame. parseTrace() checks the whole
 * document and throws TraceError at the first bad event, so playback starts from complete,
 * time-ordered events. ScriptedInput then reads that one list through two separate cursors:
 * frameDelta() picks out the frame steps by a frame's start time, and poll() delivers the rest by
 * the frame time it is given.
 */
#include "platform/input/InputTrace.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/core/JsonRead.h"
#include "platform/core/Log.h"

namespace throng {

namespace {
constexpr double kTolerance = 1e-6;  // game time is a sum of deltas

// Throws instead of falling back to a default; `where` names the file and event, so the message
// points at the entry to correct.
double number(const nlohmann::json& e, const char* key, const std::string& where) {
    if (!e.contains(key)) throw TraceError(where + ": missing \"" + key + "\"");
    if (!e[key].is_number()) throw TraceError(where + ": \"" + key + "\" must be a number");
    return e[key].get<double>();
}

// A pointer coordinate: pixels, as the float the game keeps it in.
float coordinate(const nlohmann::json& e, const char* key, const std::string& where) {
    // The range test below is negated so that NaN, which fails every ordered comparison, is
    // refused along with infinity.
    const double v = number(e, key, where);
    // Asked before the cast, which is undefined for a value past a float's range.
    if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max())))
        throw TraceError(where + ": \"" + key + "\" " + e[key].dump() +
                         " is no screen position (pixels from the bottom-left)");
    return static_cast<float>(v);
}
}  // namespace

std::vector<TraceEvent> parseTrace(const nlohmann::json& doc, const std::string& file) {
    if (!doc.is_array()) throw TraceError(file + ": an input trace is a JSON array of events");
    std::vector<TraceEvent> out;
    double last = 0;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const auto& e = doc[i];
        const std::string where = file + ": event " + std::to_string(i);
        if (!e.is_object()) throw TraceError(where + ": expected an object");
        TraceEvent ev;
        ev.t = number(e, "t", where);
        // Must come before the comparisons below: NaN would pass both of them and, once stored in
        // `last`, let the next event pass the order check whatever its time.
        if (!std::isfinite(ev.t)) throw TraceError(where + ": \"t\" must be a finite number of seconds");
        if (ev.t < 0) throw TraceError(where + ": \"t\" " + e["t"].dump() + " is negative: game time starts at 0");
        // Equal times are allowed and keep their order in the file, so a down and an up may share
        // one instant. Playback relies on this order, since it stops at the first event that is
        // not yet due.
        if (ev.t < last) throw TraceError(where + ": \"t\" " + e["t"].dump() + " is earlier than the event before it");
        last = ev.t;
        if (!e.contains("type") || !e["type"].is_string()) throw TraceError(where + ": missing \"type\"");
        const std::string type = e["type"].get<std::string>();
        if (type == "down" || type == "move" || type == "up") {
            ev.type = type == "down" ? TraceEvent::Type::Down
                      : type == "up" ? TraceEvent::Type::Up
                                     : TraceEvent::Type::Move;
            ev.position = Vec2(coordinate(e, "x", where), coordinate(e, "y", where));
        } else if (type == "key") {
            ev.type = TraceEvent::Type::Key;
            if (!e.contains("key") || !e["key"].is_string() || e["key"].get<std::string>().empty())
                throw TraceError(where + ": a \"key\" event needs \"key\", a text such as \"N\"");
            ev.key = e["key"].get<std::string>();
        } else if (type == "frame") {
            ev.type = TraceEvent::Type::Frame;
            ev.dt = number(e, "dt", where);
            // Both tests are negated so that NaN is refused too.
            if (!(ev.dt > 0) || !(ev.dt <= kLongestFrameDt))
                throw TraceError(where + ": \"dt\" " + e["dt"].dump() +
                                 " is no frame step: it must be above 0 and at most " +
                                 fmt::format("{:g}", kLongestFrameDt) + " s");
        } else if (type == "click") {
            ev.type = TraceEvent::Type::Click;
            if (!e.contains("path")) throw TraceError(where + ": missing \"path\"");
            if (!e["path"].is_string() || e["path"].get<std::string>().empty())
                throw TraceError(where + ": \"path\" must be an object path such as \"Canvas/StartButton\"");
            ev.path = e["path"].get<std::string>();
        } else {
            throw TraceError(where + ": unknown type \"" + type + "\" (known: down, move, up, key, frame, click)");
        }
        out.push_back(std::move(ev));
    }
    return out;
}

std::vector<TraceEvent> readTraceFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw TraceError(path + ": cannot open the input trace");
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json doc;
    try {
        // Read as every outside file is (bounded nesting, every parser
        // failure one message with its place), then kept as a plain value.
        doc = parseJson(ss.str(), path);
    } catch (const JsonReadError& e) {
        // Rethrown as TraceError, so a caller handles an unreadable file, malformed JSON and a bad
        // event in the same way.
        throw TraceError(e.what());
    }
    return parseTrace(doc, path);
}

void ScriptedInput::poll(double frameTime, InputEvents& out) {
    // The cursor only moves forward, so an event is handled once, and a long frame takes in all
    // that fell due during it. The tolerance absorbs rounding: ten deltas of 0.1 add up to
    // slightly less than 1, yet an event at t=1 still belongs to that tenth frame.
    while (next_ < events_.size() && events_[next_].t <= frameTime + kTolerance) {
        const TraceEvent& e = events_[next_++];
        switch (e.type) {
            case TraceEvent::Type::Down:
                out.pointer.push_back({InputEvents::Kind::Down, e.position});
                break;
            case TraceEvent::Type::Up:
                out.pointer.push_back({InputEvents::Kind::Up, e.position});
                break;
            case TraceEvent::Type::Move:
                out.pointer.push_back({InputEvents::Kind::Move, e.position});
                break;
            case TraceEvent::Type::Key:
                out.keys.push_back(e.key);
                break;
            // Passed over here because frameDelta() reads these events with its own cursor.
            case TraceEvent::Type::Frame:
                break;
            case TraceEvent::Type::Click: {
                // The path is resolved when the click falls due, not when the trace is loaded, so
                // the position is the one the resolver gives at that moment.
                const std::optional<Vec2> at = resolveClick_ ? resolveClick_(e.path) : std::nullopt;
                if (!at) {
                    log().warn("input trace: the click at t={} on '{}' is skipped: nothing shown there{}", e.t, e.path,
                               resolveClick_ ? "" : " (this run has no interface to click)");
                    break;
                }
                // Press and release go out in the same frame at the same point, so Input reports
                // both pressed and released for it, and not held.
                out.pointer.push_back({InputEvents::Kind::Down, *at});
                out.pointer.push_back({InputEvents::Kind::Up, *at});
                break;
            }
        }
    }
}

// Returns the step for the frame starting at `frameStart`, or `current` when no change is due. The
// step is not remembered here, so the caller passes the last result back in. With a frame event of
// dt 0.05 at t=1 and a current step of 0.02, a frame starting at 0.98 keeps 0.02 and one starting
// at 1 gets 0.05.
double ScriptedInput::frameDelta(double frameStart, double current) {
    while (nextFrame_ < events_.size()) {
        const TraceEvent& e = events_[nextFrame_];
        if (e.type != TraceEvent::Type::Frame) {
            ++nextFrame_;
            continue;
        }
        if (e.t > frameStart + kTolerance) break;
        // The loop goes on after this, so when several changes are due the latest one wins.
        current = e.dt;
        ++nextFrame_;
    }
    return current;
}

}  // namespace throng
