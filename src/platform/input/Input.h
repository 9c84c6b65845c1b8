#pragma once
// Per-frame input state, sampled once at the start of each frame from an
// input source (a scripted trace headless, SDL in the window).
//
// The primary pointer is also touch 0, as on a phone: a press begins touch 0
// (finger id 0), a move while held moves it, a release ends it. So code that
// reads touches and code that reads the pointer see the same finger.
// Screen positions are pixels with (0, 0) at the bottom-left.

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace throng {

// The longest frame step the game takes, in seconds: a trace or the command
// line asking for more is refused, and the frame loop's physics steps cover
// at most this much time in one frame.
inline constexpr double kLongestFrameDt = 1.0;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

// What a source reports for one frame: the pointer events since the last
// frame, in order, and the keys pressed.
struct InputEvents {
    enum class Kind { Down, Up, Move };
    struct Pointer {
        Kind kind;
        Vec2 position;
    };
    std::vector<Pointer> pointer;
    std::vector<std::string> keys;
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // Fills the events that take effect in the frame ending at game time
    // `frameTime`.
    virtual void poll(double frameTime, InputEvents& out) = 0;
};

class Input {
public:
    using HitTest = std::function<bool(Vec2 screenPosition)>;

    // Called by the world at the start of each frame. Pointer positions are
    // held within one screen's size beyond each edge (a drag may go past the
    // window, a float may not go past infinity), and a coordinate that is
    // not a number keeps the one before, so a source's wild value never
    // reaches the game.
    void beginFrame(const InputEvents& events);

    bool pointerPressed() const { return pressed_; }
    bool pointerHeld() const { return held_; }
    bool pointerReleased() const { return released_; }
    Vec2 pointerPosition() const { return position_; }

    int touchCount() const { return touchCount_; }
    Touch touch(int index) const { return index == 0 && touchCount_ > 0 ? touch0_ : Touch{}; }

    bool keyPressed(std::string_view key) const { return keys_.count(std::string(key)) > 0; }

    // Whether the pointer, or the finger with that id, is over an interface
    // element. Answered by the hit test the interface installs; with none,
    // nothing is over the interface.
    bool isPointerOverUi() const { return hitTest_ && hitTest_(position_); }
    bool isPointerOverUi(int fingerId) const;
    void setHitTest(HitTest h) { hitTest_ = std::move(h); }

    Vec2 screenSize() const { return screen_; }
    void setScreenSize(Vec2 s) { screen_ = s; }

private:
    Vec2 bounded(Vec2 p) const;

    bool pressed_ = false, held_ = false, released_ = false;
    bool down_ = false;
    Vec2 position_{0.0f};
    Vec2 lastPosition_{0.0f};
    int touchCount_ = 0;
    Touch touch0_;
    std::set<std::string> keys_;
    HitTest hitTest_;
    Vec2 screen_{1080.0f, 1920.0f};
};

}  // namespace throng
