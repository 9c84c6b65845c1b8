/*
 * Turns SDL's mouse and finger events into one primary pointer's Down, Move and Up. handle
 * converts each position and queues the result in pending_; poll passes the queue to a frame.
 * held_, byFinger_ and finger_ record who owns the press, so one begun by a finger ends only with
 * that finger or with lost focus. setSizes must have run before events are converted.
 */
#include "platform/input/SdlPointer.h"

#include <SDL.h>

#include <algorithm>

namespace throng {

using Kind = InputEvents::Kind;

void SdlPointer::setSizes(Vec2 windowPoints, Vec2 drawablePixels) {
    // Each axis is at least 1, so a zero-sized window cannot make fromPoints divide by zero.
    points_ = glm::max(windowPoints, Vec2(1.0f));
    pixels_ = glm::max(drawablePixels, Vec2(1.0f));
}

Vec2 SdlPointer::fromPoints(float x, float y) const {
    // With an 800x600 window on a 1600x1200 drawable, (100, 50) becomes (200, 1200 - 100) = (200,
    // 1100).
    const Vec2 scale = pixels_ / points_;
    return {x * scale.x, pixels_.y - y * scale.y};
}

void SdlPointer::press(Vec2 p) {
    held_ = true;
    last_ = p;
    pending_.pointer.push_back({Kind::Down, p});
}

void SdlPointer::release(Vec2 p) {
    held_ = false;
    finger_ = -1;
    byFinger_ = false;
    last_ = p;
    pending_.pointer.push_back({Kind::Up, p});
}

bool SdlPointer::handle(const SDL_Event& e) {
    switch (e.type) {
        // SDL also reports a finger as the left button; the finger events
        // carry it, so the copies are dropped rather than pressed twice.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !held_)
                press(fromPoints(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && held_ && !byFinger_)
                release(fromPoints(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return true;
        case SDL_MOUSEMOTION:
            // Moves are queued with no button held too, but not while a finger plays, so last_
            // stays the finger's.
            if (e.motion.which != SDL_TOUCH_MOUSEID && !byFinger_) {
                last_ = fromPoints(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                pending_.pointer.push_back({Kind::Move, last_});
            }
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Fractions scale by the drawable alone: y 0.25 on 1200 pixels gives 900.
            const Vec2 p(e.tfinger.x * pixels_.x, (1.0f - e.tfinger.y) * pixels_.y);
            const auto id = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (held_) return true;  // a second finger while one plays
                press(p);
                finger_ = id;
                byFinger_ = true;
            } else if (byFinger_ && id == finger_) {
                if (e.type == SDL_FINGERUP)
                    release(p);
                else {
                    last_ = p;
                    pending_.pointer.push_back({Kind::Move, p});
                }
            }
            return true;
        }
        case SDL_WINDOWEVENT:
            // A press the window never sees end (focus taken mid-drag) would
            // leave the finger down for good.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && held_) release(last_);
            return false;
        default:
            return false;
    }
}

void SdlPointer::poll(double, InputEvents& out) {
    // Appending keeps what other sources already put in out; clearing hands each event over once.
    out.pointer.insert(out.pointer.end(), pending_.pointer.begin(), pending_.pointer.end());
    pending_.pointer.clear();
}

}  // namespace throng
