#pragma once
// Records a play's input as a trace that `throng simulate --input` replays
// to the same outcome: it wraps the live source, writes down each frame's
// pointer and key events at that frame's game time, and each change of the
// frame delta as a "frame" event at the time the frame began, so nothing in
// the replay depends on the window's timing.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace throng {

class InputRecorder final : public InputSource {
public:
    explicit InputRecorder(InputSource& live) : live_(live) {}
    void poll(double frameTime, InputEvents& out) override;
    // Call before each frame with the time it begins and its delta.
    void frameBegins(double frameStart, double dt);
    const nlohmann::json& trace() const { return trace_; }
    // Writes the trace; false with the reason in `error` when it cannot.
    bool write(const std::string& path, std::string& error) const;

private:
    InputSource& live_;
    nlohmann::json trace_ = nlohmann::json::array();
    double lastDt_ = -1;
};

}  // namespace throng
