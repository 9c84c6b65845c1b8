#pragma once
// A finger that a test moves frame by frame: the events set with next() are
// what the following frame sees, and frames after it see none (the finger
// stays where it was, held or not).

#include <utility>
#include <vector>

#include "platform/input/Input.h"

namespace throng::test {

class FingerInput final : public InputSource {
public:
    void next(std::vector<InputEvents::Pointer> events) { pending_ = std::move(events); }
    void poll(double /*frameTime*/, InputEvents& out) override { out.pointer = std::exchange(pending_, {}); }

private:
    std::vector<InputEvents::Pointer> pending_;
};

// Screen pixels; the height of the finger plays no part in a swerve.
inline constexpr float kFingerY = 400.0f;

inline InputEvents::Pointer press(float x, float y = kFingerY) { return {InputEvents::Kind::Down, {x, y}}; }
inline InputEvents::Pointer moveTo(float x, float y = kFingerY) { return {InputEvents::Kind::Move, {x, y}}; }
inline InputEvents::Pointer release(float x, float y = kFingerY) { return {InputEvents::Kind::Up, {x, y}}; }

}  // namespace throng::test
