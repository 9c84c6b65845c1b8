/*
 * Sits between the live source and its reader, passing events through unchanged while adding them
 * to a JSON trace. For a frame, frameBegins() comes before poll(), which keeps the trace in time
 * order.
 */
#include "platform/input/InputRecorder.h"

#include <fstream>

namespace throng {

void InputRecorder::frameBegins(double frameStart, double dt) {
    // lastDt_ starts at -1, so the first positive delta is written. Deltas of 0.02, 0.02 and 0.05
    // give two events.
    if (dt == lastDt_) return;
    lastDt_ = dt;
    trace_.push_back({{"t", frameStart}, {"type", "frame"}, {"dt", dt}});
}

void InputRecorder::poll(double frameTime, InputEvents& out) {
    // The caller's list may already hold events; only those the live source adds are recorded.
    const std::size_t pointerBefore = out.pointer.size(), keysBefore = out.keys.size();
    live_.poll(frameTime, out);
    for (std::size_t i = pointerBefore; i < out.pointer.size(); ++i) {
        const auto& e = out.pointer[i];
        const char* type = e.kind == InputEvents::Kind::Down ? "down" : e.kind == InputEvents::Kind::Up ? "up" : "move";
        trace_.push_back({{"t", frameTime}, {"type", type}, {"x", e.position.x}, {"y", e.position.y}});
    }
    for (std::size_t i = keysBefore; i < out.keys.size(); ++i)
        trace_.push_back({{"t", frameTime}, {"type", "key"}, {"key", out.keys[i]}});
}

bool InputRecorder::write(const std::string& path, std::string& error) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (f) f << trace_.dump() << '\n';
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace throng
