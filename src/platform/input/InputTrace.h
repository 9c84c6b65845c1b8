#pragma once
// Scripted input: a JSON array of events in time order, each with "t" (game
// seconds) and "type":
//   "down", "move", "up"  with "x", "y": the primary pointer, pixels from the
//                         bottom-left of the screen;
//   "key"                 with "key": a key pressed (for example "N");
//   "frame"               with "dt": the frame delta from then on;
//   "click"               with "path": an interface widget by object path
//                         ("Root/Canvas/WinPanel/NextButton"): the primary
//                         pointer goes down and up at the centre of its
//                         screen rectangle within one frame, so the hit test
//                         decides what it lands on, as for a finger.
// A pointer or key event at time t takes effect in the first frame whose game
// time is at or after t. A "frame" event applies to the frames that begin at
// or after t (a frame begins at the previous frame's game time), so a
// recorded play replays with its own frame timing.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace throng {

struct TraceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct TraceEvent {
    enum class Type { Down, Move, Up, Key, Frame, Click };
    double t = 0;
    Type type = Type::Move;
    Vec2 position{0.0f};
    std::string key;
    double dt = 0;
    std::string path{};  // a click's widget; the initialiser lets events of other kinds leave it out
};

// Throws TraceError naming the file, the event index and the field.
std::vector<TraceEvent> parseTrace(const nlohmann::json& doc, const std::string& file);
std::vector<TraceEvent> readTraceFile(const std::string& path);

class ScriptedInput final : public InputSource {
public:
    // Where a click on a widget lands on the screen, asked when the click is
    // due, since the layout (and whether the widget is there) changes as the
    // game plays; none when the path names nothing shown.
    using ClickResolver = std::function<std::optional<Vec2>(const std::string& path)>;

    explicit ScriptedInput(std::vector<TraceEvent> events) : events_(std::move(events)) {}
    // Without a resolver every click is skipped, with a warning.
    void setClickResolver(ClickResolver r) { resolveClick_ = std::move(r); }
    void poll(double frameTime, InputEvents& out) override;
    // The delta of the frame that begins at `frameStart`.
    double frameDelta(double frameStart, double current);
    // Every pointer, key and click event has been handed to a frame.
    bool played() const { return next_ >= events_.size(); }

private:
    std::vector<TraceEvent> events_;
    ClickResolver resolveClick_;
    std::size_t next_ = 0;       // next pointer or key event
    std::size_t nextFrame_ = 0;  // next frame event
};

}  // namespace throng
