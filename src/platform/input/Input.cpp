/*
 * Reduces a frame's list of pointer and key events to the state the game reads until the next
 * beginFrame(). Only down_ and the position carry over between frames; presses, releases and keys
 * start afresh.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

namespace throng {

Vec2 Input::bounded(Vec2 p) const {
    Vec2 out;
    for (int axis = 0; axis < 2; ++axis) {
        // The floor of 1 keeps the range valid for an empty screen. A width of 1080 lets x run
        // from -1080 to 2160.
        const float size = std::max(screen_[axis], 1.0f);
        out[axis] = std::isnan(p[axis]) ? position_[axis] : std::clamp(p[axis], -size, 2.0f * size);
    }
    return out;
}

void Input::beginFrame(const InputEvents& events) {
    pressed_ = released_ = false;
    keys_.clear();
    lastPosition_ = position_;
    for (const auto& e : events.pointer) {
        position_ = bounded(e.position);
        if (e.kind == InputEvents::Kind::Down) {
            pressed_ = true;
            down_ = true;
        } else if (e.kind == InputEvents::Kind::Up) {
            released_ = true;
            down_ = false;
        }
    }
    // Taken after the last event, so a press and release within one frame set pressed_ and
    // released_ but leave held_ false.
    held_ = down_;
    for (const auto& k : events.keys) keys_.insert(k);

    // Touch 0 mirrors the primary pointer.
    if (pressed_) {
        touchCount_ = 1;
        touch0_ = Touch{0, position_, TouchPhase::Began};
    } else if (held_) {
        touchCount_ = 1;
        touch0_ = Touch{0, position_, position_ != lastPosition_ ? TouchPhase::Moved : TouchPhase::Stationary};
    } else if (released_) {
        touchCount_ = 1;
        touch0_ = Touch{0, position_, TouchPhase::Ended};
    } else {
        touchCount_ = 0;
    }
}

bool Input::isPointerOverUi(int fingerId) const {
    if (!hitTest_) return false;
    if (fingerId == 0 && touchCount_ > 0) return hitTest_(touch0_.position);
    return false;
}

}  // namespace throng
