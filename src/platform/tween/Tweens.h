#pragma once
// The tweening facility of a world: turns and uniform scalings of objects
// that run by themselves over the following frames.
//
// - Every call returns at once. The tween advances in the tween stage of each
//   frame (after routines, before onAfterFrame), on game time: a tween asked
//   for during frame N first moves in frame N + 1, one asked for between
//   frames moves in the next frame, and it lands exactly on its target in
//   the first frame whose time is at least the duration after the call (the
//   same rule as a routine's wait). A duration of 0 or less lands at the
//   next advance.
// - The start value is read at the first advance, so whatever else moves the
//   object later in the frame of the call is where the tween starts from.
// - Turns take the shortest way (spherical interpolation of the start
//   rotation toward the target).
// - The default easing is ease-in-out sine: slow start, slow finish, fastest
//   half way, and exactly half way through the value at half the duration.
// - One tween of each kind per object: a new one replaces the running one,
//   starting from wherever the old one left the object. A local and a world
//   turn count as the same kind, since both drive the one rotation.
// - A tween of a destroyed object stops; nothing else stops it.
// - Each call is recorded as ("tween", "rotateLocal" | "rotateWorld" |
//   "scale", object, [target, duration]).

#include <vector>

#include "platform/core/World.h"

namespace throng {

enum class Ease { InOutSine, Linear };

// The eased fraction of a tween at fraction t of its duration (t clamped to
// [0, 1]).
float ease(Ease e, float t);

class Tweens final : public FrameSystem {
public:
    // The world's tweens, made on first use.
    static Tweens& of(World& w);

    explicit Tweens(World& w);

    // Turns the rotation relative to the parent to the Euler angles (degrees).
    void rotateLocal(Object& o, const Vec3& eulerDegrees, float duration, Ease e = Ease::InOutSine);
    // Turns the world rotation to the Euler angles (degrees).
    void rotateWorld(Object& o, const Vec3& eulerDegrees, float duration, Ease e = Ease::InOutSine);
    // Scales the local scale to (s, s, s).
    void scale(Object& o, float s, float duration, Ease e = Ease::InOutSine);

    // Tweens still to run whose object exists (for tests and reports).
    std::size_t running() const;
    bool isTweening(const Object& o) const;

    void advanceTweens(float dt) override;

private:
    enum class Kind { RotateLocal, RotateWorld, Scale };
    struct Tween {
        Ref<Object> object;
        Kind kind;
        Ease ease;
        Quat toRotation{1, 0, 0, 0};
        Vec3 toScale{1.0f};
        Quat fromRotation{1, 0, 0, 0};
        Vec3 fromScale{1.0f};
        double startTime = 0;
        float duration = 0;
        bool begun = false;  // the start value has been read
    };
    void start(Tween t);
    static bool sameChannel(Kind a, Kind b);

    World& world_;
    std::vector<Tween> tweens_;
};

}  // namespace throng
