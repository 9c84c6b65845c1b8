#pragma once
// The player's finger from SDL's events: the left mouse button, or the first
// finger on a touch screen, as the primary pointer the game reads. SDL stays
// in the .cpp; the header names its event type only.
//
// SDL reports positions from the window's top-left in window points (and
// fingers as fractions of the window); the game wants drawable pixels from
// the bottom-left, which differ on high-density screens.

#include "platform/input/Input.h"

union SDL_Event;

namespace throng {

class SdlPointer final : public InputSource {
public:
    // The window's size in points and its drawable's in pixels.
    void setSizes(Vec2 windowPoints, Vec2 drawablePixels);
    // Takes one event; true when it was a pointer event (used or ignored).
    bool handle(const SDL_Event& e);
    // Hands the events gathered since the last poll to the frame.
    void poll(double frameTime, InputEvents& out) override;

    bool held() const { return held_; }

private:
    Vec2 fromPoints(float x, float y) const;
    void press(Vec2 p);
    void release(Vec2 p);

    InputEvents pending_;
    Vec2 points_{1.0f}, pixels_{1.0f};
    Vec2 last_{0.0f};
    bool held_ = false;
    // The finger that plays while it is down; others on the glass are ignored.
    long long finger_ = -1;
    bool byFinger_ = false;
};

}  // namespace throng
