/*
 * Runs timed rotations and scalings of objects from one list of tweens. The public calls record
 * themselves, fill in a target and hand the tween to start, which stamps the time and drops any
 * tween it replaces. advanceTweens then computes each value from the world clock, writes it to the
 * object and removes the tween once it has landed or its object is gone. The list holds references
 * that can go null, so every reader checks or compares the object first.
 */
#include "platform/tween/Tweens.h"

#include <algorithm>
#include <cmath>

#include "platform/core/RoutineScheduler.h"
#include "platform/scene/Table.h"

namespace throng {

float ease(Ease e, float t) {
    t = vec::clamp01(t);
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InOutSine:
            // Half a cosine wave turned upside down: t = 0.25 gives about 0.146, t = 0.5 gives 0.5
            // and t = 0.75 about 0.854.
            return 0.5f - 0.5f * std::cos(glm::pi<float>() * t);
    }
    return t;
}

Tweens& Tweens::of(World& w) { return w.ensureSystem<Tweens>(); }

Tweens::Tweens(World& w) : world_(w) {}

namespace {
Json eulerJson(const Vec3& v) {
    return Json::array({detail::floatJson(v.x, true), detail::floatJson(v.y, true), detail::floatJson(v.z, true)});
}
}  // namespace

void Tweens::rotateLocal(Object& o, const Vec3& eulerDegrees, float duration, Ease e) {
    world_.record("tween", "rotateLocal", &o,
                  Json::array({eulerJson(eulerDegrees), detail::floatJson(duration, true)}));
    Tween t{.object = Ref<Object>(o), .kind = Kind::RotateLocal, .ease = e};
    t.toRotation = vec::fromEuler(eulerDegrees);
    t.duration = duration;
    start(std::move(t));
}

void Tweens::rotateWorld(Object& o, const Vec3& eulerDegrees, float duration, Ease e) {
    world_.record("tween", "rotateWorld", &o,
                  Json::array({eulerJson(eulerDegrees), detail::floatJson(duration, true)}));
    Tween t{.object = Ref<Object>(o), .kind = Kind::RotateWorld, .ease = e};
    t.toRotation = vec::fromEuler(eulerDegrees);
    t.duration = duration;
    start(std::move(t));
}

void Tweens::scale(Object& o, float s, float duration, Ease e) {
    world_.record("tween", "scale", &o, Json::array({detail::floatJson(s, true), detail::floatJson(duration, true)}));
    Tween t{.object = Ref<Object>(o), .kind = Kind::Scale, .ease = e};
    t.toScale = Vec3(s);
    t.duration = duration;
    start(std::move(t));
}

// Both turns write the one rotation, so they cannot run side by side.
bool Tweens::sameChannel(Kind a, Kind b) { return (a == Kind::Scale) == (b == Kind::Scale); }

void Tweens::start(Tween t) {
    // Time is counted from the call, as a routine's wait is: a call in frame
    // N reads 0 in that frame's tween stage.
    t.startTime = world_.time();
    Object* target = t.object.get();
    // Erase before adding, or the new tween would match too and be removed. A replaced tween is
    // dropped without landing, so the object keeps the last value written to it.
    std::erase_if(tweens_,
                  [&](const Tween& old) { return old.object.get() == target && sameChannel(old.kind, t.kind); });
    tweens_.push_back(std::move(t));
}

// Tweens whose object is gone stay in the list until the next advance, so they are skipped here
// rather than counted.
std::size_t Tweens::running() const {
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.object.get() != nullptr; }));
}

bool Tweens::isTweening(const Object& o) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.object.get() == &o; });
}

// The step is ignored: progress is worked out afresh from the start time, so no rounding error
// builds up over frames.
void Tweens::advanceTweens(float /*dt*/) {
    const double now = world_.time();
    std::erase_if(tweens_, [&](Tween& t) {
        Object* o = t.object.get();
        if (!o) return true;
        // The start value is read once, in the same space the tween writes. Later steps blend from
        // this stored value, so a change made to the same property by other code is overwritten at
        // the next advance.
        if (!t.begun) {
            t.begun = true;
            if (t.kind == Kind::RotateLocal)
                t.fromRotation = o->localRotation();
            else if (t.kind == Kind::RotateWorld)
                t.fromRotation = o->rotation();
            else
                t.fromScale = o->localScale();
        }
        // A linear tween of 2 seconds started at time 10 has elapsed = 0.5 at time 10.5, so k =
        // 0.25.
        const double elapsed = now - t.startTime;
        const double d = t.duration;
        // The same tolerance as a routine's wait, so a float duration such as
        // 0.25f lands in the frame a player would count it to.
        const bool done = d <= 0 || elapsed + RoutineScheduler::kTimeTolerance * std::max(1.0, d) >= d;
        // Testing done first keeps a zero or negative duration away from the division.
        const float k = done ? 1.0f : ease(t.ease, static_cast<float>(elapsed / d));
        switch (t.kind) {
            case Kind::RotateLocal:
                // The last step writes the stored target itself, so the result carries no
                // interpolation rounding.
                o->setLocalRotation(done ? t.toRotation : vec::slerp(t.fromRotation, t.toRotation, k));
                break;
            case Kind::RotateWorld:
                o->setRotation(done ? t.toRotation : vec::slerp(t.fromRotation, t.toRotation, k));
                break;
            case Kind::Scale:
                o->setLocalScale(done ? t.toScale : t.fromScale + (t.toScale - t.fromScale) * k);
                break;
        }
        return done;
    });
}

}  // namespace throng
