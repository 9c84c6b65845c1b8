#pragma once
// The player's finger in a browser page: the first finger on the canvas, or
// the left mouse button, as the primary pointer the game reads, as
// SdlPointer is in the desktop window. The page's events come in through the
// web window (WebWindow, which registers Emscripten's html5 callbacks); this
// part is plain C++, so the desktop's tests try it too.
//
// Browsers give positions in CSS pixels from the canvas's top-left; the game
// wants drawable pixels from the bottom-left, which differ by the device's
// pixel ratio (3 on many phones).

#include "platform/input/Input.h"

namespace throng {

class WebPointer final : public InputSource {
public:
    // One finger of a touch event: its id and where it is on the canvas.
    struct Finger {
        long long id = 0;
        float x = 0, y = 0;  // CSS pixels from the canvas's top-left
    };
    enum class Phase { Start, Move, End };

    // The canvas's size in CSS pixels and its drawable's in pixels.
    void setSizes(Vec2 cssPixels, Vec2 drawablePixels);
    // The fingers whose state changed in one touch event (a cancel ends
    // them, as a lifted finger does). The first finger down plays until it
    // is lifted; the others are ignored meanwhile, as in the window.
    void touch(Phase phase, const Finger* changed, int count);
    // The mouse, for a page played on a computer: the left button only.
    // The copies of a touch that browsers send as mouse events never come
    // here: the window stops them by taking the touch events.
    void mouse(Phase phase, float x, float y, int button);
    // The page lost the focus or was hidden mid-drag: the pointer is let go
    // where it was, or it would stay down for good.
    void focusLost();
    // Hands the events gathered since the last poll to the frame.
    void poll(double frameTime, InputEvents& out) override;

    bool held() const { return held_; }

private:
    Vec2 fromCss(float x, float y) const;
    void press(Vec2 p);
    void release(Vec2 p);

    InputEvents pending_;
    Vec2 css_{1.0f}, pixels_{1.0f};
    Vec2 last_{0.0f};
    bool held_ = false;
    bool byFinger_ = false;
    long long finger_ = -1;
};

}  // namespace throng
