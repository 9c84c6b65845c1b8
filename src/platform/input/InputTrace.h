#pragma once
// Scripted input: a JSON array of events in time order, each with "t" (game
// seconds) and "type":
//   "down", "move", "up"  with "x", "y": the primary pointer, pixels from the
//                         bottom-left of the screen;
//   "key"                 with "key": a key pressed (for example "N");
//   "frame"               with "dt": the frame delta from then on.
// A pointer or key event at time t takes effect in the first frame whose game
// time is at or after t. A "frame" event applies to the frames that begin at
// or after t (a frame begins at the previous frame's game time), so a
// recorded play replays with its own frame timing.

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/input/Input.h"

namespace throng {

struct TraceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct TraceEvent {
    enum class Type { Down, Move, Up, Key, Frame };
    double t = 0;
    Type type = Type::Move;
    Vec2 position{0.0f};
    std::string key;
    double dt = 0;
};

// Throws TraceError naming the file, the event index and the field.
std::vector<TraceEvent> parseTrace(const nlohmann::json& doc, const std::string& file);
std::vector<TraceEvent> readTraceFile(const std::string& path);

class ScriptedInput final : public InputSource {
public:
    explicit ScriptedInput(std::vector<TraceEvent> events) : events_(std::move(events)) {}
    void poll(double frameTime, InputEvents& out) override;
    // The delta of the frame that begins at `frameStart`.
    double frameDelta(double frameStart, double current);

private:
    std::vector<TraceEvent> events_;
    std::size_t next_ = 0;       // next pointer or key event
    std::size_t nextFrame_ = 0;  // next frame event
};

}  // namespace throng
