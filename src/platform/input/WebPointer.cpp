/*
 * Turns a page's touch and mouse events into one primary pointer, queued in pending_ until poll
 * passes it to a frame. A press belongs to the finger in finger_ while byFinger_ is set, otherwise
 * to the mouse, and release clears that ownership so either can press next.
 */
#include "platform/input/WebPointer.h"

namespace throng {

using Kind = InputEvents::Kind;

void WebPointer::setSizes(Vec2 cssPixels, Vec2 drawablePixels) {
    css_ = glm::max(cssPixels, Vec2(1.0f));
    pixels_ = glm::max(drawablePixels, Vec2(1.0f));
}

Vec2 WebPointer::fromCss(float x, float y) const {
    const Vec2 scale = pixels_ / css_;
    // On a 390x844 canvas at ratio 3, (100, 200) becomes (300, 2532 - 600) = (300, 1932).
    return {x * scale.x, pixels_.y - y * scale.y};
}

void WebPointer::press(Vec2 p) {
    held_ = true;
    last_ = p;
    pending_.pointer.push_back({Kind::Down, p});
}

void WebPointer::release(Vec2 p) {
    held_ = false;
    byFinger_ = false;
    finger_ = -1;
    last_ = p;
    pending_.pointer.push_back({Kind::Up, p});
}

void WebPointer::touch(Phase phase, const Finger* changed, int count) {
    // When two fingers start in one event, the earlier in the array gets the press and held_ turns
    // the other away.
    for (int i = 0; i < count; ++i) {
        const Finger& f = changed[i];
        const Vec2 p = fromCss(f.x, f.y);
        if (phase == Phase::Start) {
            // A second finger while one plays, or a finger while the mouse does.
            if (held_) continue;
            press(p);
            byFinger_ = true;
            finger_ = f.id;
        } else if (byFinger_ && f.id == finger_) {
            if (phase == Phase::End) {
                release(p);
            } else {
                last_ = p;
                pending_.pointer.push_back({Kind::Move, p});
            }
        }
    }
}

void WebPointer::mouse(Phase phase, float x, float y, int button) {
    // Moves are dropped here too, so last_ stays where the finger is and focusLost releases there.
    if (byFinger_) return;
    const Vec2 p = fromCss(x, y);
    switch (phase) {
        case Phase::Start:
            if (button == 0 && !held_) press(p);
            break;
        case Phase::End:
            if (button == 0 && held_) release(p);
            break;
        case Phase::Move:
            last_ = p;
            pending_.pointer.push_back({Kind::Move, p});
            break;
    }
}

void WebPointer::focusLost() {
    if (held_) release(last_);
}

void WebPointer::poll(double, InputEvents& out) {
    out.pointer.insert(out.pointer.end(), pending_.pointer.begin(), pending_.pointer.end());
    pending_.pointer.clear();
}

}  // namespace throng
