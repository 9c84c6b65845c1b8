/*
 * Checks timed turns and scalings of scene objects by stepping a World frame by frame and reading
 * the transform after each step. A test asks the World's Tweens for a tween, which returns at
 * once, and the frames that follow move the object. running() tells how many tweens are still
 * under way, so it must fall to 0 once all have landed. The first test puts each kind through the
 * same checks by way of a table that turns a transform into a progress from 0 to 1. Timing is
 * counted in frames of 1/60 s, apart from one test that uses quarter-second steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/tween/Tweens.h"
#include "support/Frames.h"
#include "support/MathMatchers.h"

namespace throng::test {
namespace {

// How far a tween has gone from its start toward its target, as a fraction,
// for each kind of tween. The world turn runs on an object under a turned
// parent, so mixing up local and world rotation shows.
struct TweenKind {
    const char* name;
    std::function<void(World&, Object&, float duration)> start;
    std::function<float(const Object&)> progress;
    // The name under which the World's call record lists this kind.
    const char* call;
};

// Divides the angle covered by the whole angle: a world turn from 30 to 90 that has reached 60
// gives 30 / 60 = 0.5. from and to must differ, or the division is by zero.
float yawProgress(const Quat& q, float from, float to) {
    // The angle actually turned about y, so q and -q read the same.
    const float yaw = vec::toEuler(q).y;
    return angleBetweenDegrees(yaw, from) / angleBetweenDegrees(from, to);
}

// The start values are those of makeTarget: world yaw 30, local yaw 0 and scale 1. The scale goes
// from 1 to 3, so x = 2 reads as (2 - 1) / 2 = 0.5.
const TweenKind kKinds[] = {
    {"local turn", [](World& w, Object& o, float d) { Tweens::of(w).rotateLocal(o, Vec3(0, 90, 0), d); },
     [](const Object& o) { return yawProgress(o.localRotation(), 0, 90); }, "rotateLocal"},
    {"world turn", [](World& w, Object& o, float d) { Tweens::of(w).rotateWorld(o, Vec3(0, 90, 0), d); },
     [](const Object& o) { return yawProgress(o.rotation(), 30, 90); }, "rotateWorld"},
    {"uniform scale", [](World& w, Object& o, float d) { Tweens::of(w).scale(o, 3.0f, d); },
     [](const Object& o) { return (o.localScale().x - 1.0f) / 2.0f; }, "scale"},
};

// The parent is turned 30 degrees about y, so the child starts at a world
// yaw of 30 and a local yaw of 0.
Object& makeTarget(World& world) {
    Object& parent = world.createObject("Parent");
    parent.setLocalEulerAngles(Vec3(0, 30, 0));
    return world.createObject("Target", &parent);
}

TEST(Tweens, LandExactlyOnTheTargetAtTheDurationAndAreOnTheWayBefore) {
    for (const TweenKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        World world;
        Object& o = makeTarget(world);
        kind.start(world, o, 0.25f);
        EXPECT_FLOAT_EQ(kind.progress(o), 0.0f) << "the call returns before anything moves";

        // Starting at 0 with a strict comparison means that the very first frame must already move
        // the object.
        float last = 0.0f;
        for (int frame = 1; frame <= 14; ++frame) {  // 14/60 s is still short of 0.25 s
            world.runFrame(kFrameDt);
            const float p = kind.progress(o);
            EXPECT_GT(p, last) << "frame " << frame;
            EXPECT_LT(p, 1.0f) << "frame " << frame;
            last = p;
        }
        // The 15th frame makes 15/60 = 0.25 s, the full duration.
        world.runFrame(kFrameDt);
        EXPECT_NEAR(kind.progress(o), 1.0f, 1e-5f);
        EXPECT_EQ(Tweens::of(world).running(), 0u);
        stepFrames(world, 5);
        EXPECT_NEAR(kind.progress(o), 1.0f, 1e-5f) << "stays on the target";

        // One record for the one call: the frames that carry the tween out add none. The duration
        // compares exactly because 0.25 has an exact binary form.
        const auto& records = world.calls().records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].facility, "tween");
        EXPECT_EQ(records[0].call, kind.call);
        EXPECT_EQ(records[0].target, "Parent/Target");
        EXPECT_EQ(records[0].args.size(), 2u);
        EXPECT_EQ(records[0].args[1], 0.25);
    }
}

TEST(Tweens, TheDefaultEaseStartsAndEndsSlowlyAndIsHalfWayAtHalfTheDuration) {
    World world;
    Object& o = world.createObject("Target");
    Tweens::of(world).rotateLocal(o, Vec3(0, 90, 0), 1.0f);
    std::vector<float> yaw;
    // The steps are quarters of the one-second duration. An even speed would give 22.5 degrees
    // after the first and 67.5 after the third, so being below the one and above the other shows
    // the slow start and end.
    for (int i = 0; i < 4; ++i) {
        world.runFrame(0.25);
        yaw.push_back(o.localEulerAngles().y);
    }
    EXPECT_LT(yaw[0], 22.5f);
    EXPECT_NEAR(yaw[1], 45.0f, 1e-3f);
    EXPECT_GT(yaw[2], 67.5f);
    EXPECT_NEAR(yaw[3], 90.0f, 1e-3f);
}

TEST(Tweens, OneAskedForInAFrameFirstMovesInTheNextFrameAndLandsAFullDurationLater) {
    World world;
    Object& o = world.createObject("Target");
    // Here the call comes from inside frame 1, so the clock starts with frame 2 and the landing is
    // in frame 16. A call made before frame 1 would land in frame 15, as the first test shows.
    atFrame(world, 1, [&] { Tweens::of(world).rotateLocal(o, Vec3(0, 90, 0), 0.25f); });
    world.runFrame(kFrameDt);
    EXPECT_QUAT_SAME_ROTATION(o.localRotation(), Quat(1, 0, 0, 0));
    stepFrames(world, 14);  // frame 15: 14/60 s after the call
    EXPECT_LT(o.localEulerAngles().y, 90.0f - 1e-3f);
    world.runFrame(kFrameDt);  // frame 16: 0.25 s after it
    EXPECT_QUAT_SAME_ROTATION(o.localRotation(), vec::fromEuler(Vec3(0, 90, 0)));
}

TEST(Tweens, AZeroDurationLandsAtTheNextTweenStage) {
    // Asked for between frames and inside a frame's updates: both land in
    // the tween stage of the frame that follows the call, before onAfterFrame.
    for (bool inFrame : {false, true}) {
        SCOPED_TRACE(inFrame ? "asked for in a frame" : "asked for between frames");
        World world;
        Object& o = world.createObject("Target");
        // The object starts at scale 1, so a target of 0 cannot be mistaken for a tween that never
        // ran.
        auto ask = [&] { Tweens::of(world).scale(o, 0.0f, 0.0f); };
        if (inFrame)
            atFrame(world, 1, ask);
        else
            ask();
        world.runFrame(kFrameDt);
        EXPECT_VEC3_NEAR(o.localScale(), Vec3(0.0f));
    }
}

TEST(Tweens, TurnTheShortestWay) {
    World world;
    Object& o = world.createObject("Target");
    // From 350 to 10 is 20 degrees by way of 0 and 340 the other way.
    o.setLocalEulerAngles(Vec3(0, 350, 0));
    Tweens::of(world).rotateLocal(o, Vec3(0, 10, 0), 1.0f);
    bool passedZero = false;
    for (int frame = 1; frame <= 60; ++frame) {
        world.runFrame(kFrameDt);
        const float yaw = o.localEulerAngles().y;
        // Through 0, never round by 180.
        EXPECT_LE(angleBetweenDegrees(yaw, 0.0f), 10.0f + 1e-3f) << "frame " << frame << ": yaw " << yaw;
        // 20 degrees in 60 frames is a third of a degree per frame on average, so a turn through 0
        // has a frame within 1 degree of it.
        passedZero = passedZero || angleBetweenDegrees(yaw, 0.0f) < 1.0f;
    }
    EXPECT_TRUE(passedZero);
    EXPECT_NEAR(o.localEulerAngles().y, 10.0f, 1e-3f);
}

TEST(Tweens, StopWhenTheirObjectIsDestroyed) {
    World world;
    Object& doomed = world.createObject("Doomed");
    Object& other = world.createObject("Other");
    // Turns false once the object is gone, which lets the test check the destruction without
    // touching the dangling reference.
    const Ref<Object> doomedRef(doomed);
    Tweens::of(world).scale(doomed, 2.0f, 1.0f);
    Tweens::of(world).scale(other, 2.0f, 1.0f);
    world.runFrame(kFrameDt);
    atFrame(world, 2, [&] { world.destroy(doomed); });
    world.runFrame(kFrameDt);
    ASSERT_FALSE(doomedRef);
    EXPECT_EQ(Tweens::of(world).running(), 1u);
    // With the two frames before, this makes 62/60 s, past the one-second duration. The surviving
    // tween must finish as if the other had never been there.
    stepFrames(world, 60);
    EXPECT_VEC3_NEAR(other.localScale(), Vec3(2.0f));
    EXPECT_EQ(Tweens::of(world).running(), 0u);
}

TEST(Tweens, ANewTurnReplacesTheRunningOneAndLeavesTheScaleAlone) {
    const struct {
        const char* name;
        // A pointer to the member that starts the second turn. The ease has to be passed in the
        // call, because default arguments do not work through such a pointer.
        void (Tweens::*second)(Object&, const Vec3&, float, Ease);
        std::function<Quat(const Object&)> read;
    } cases[] = {
        {"local after local", &Tweens::rotateLocal, [](const Object& o) { return o.localRotation(); }},
        {"world after local", &Tweens::rotateWorld, [](const Object& o) { return o.rotation(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Object& o = makeTarget(world);
        Tweens& tweens = Tweens::of(world);
        tweens.rotateLocal(o, Vec3(0, 90, 0), 1.0f);
        tweens.scale(o, 2.0f, 1.0f);
        // 30 frames are 0.5 s, half of both running tweens.
        stepFrames(world, 30);
        const Quat halfWay = o.localRotation();
        (tweens.*c.second)(o, Vec3(0, -90, 0), 0.5f, Ease::InOutSine);
        world.runFrame(kFrameDt);
        // It sets off from where the first one left the object.
        EXPECT_LT(glm::angle(o.localRotation() * glm::inverse(halfWay)), glm::radians(1.0f));
        // 1 + 29 frames finish the second turn's 0.5 s. They also bring the scale to its full
        // second, so it lands now, undisturbed by the new turn.
        stepFrames(world, 29);
        EXPECT_QUAT_SAME_ROTATION(c.read(o), vec::fromEuler(Vec3(0, -90, 0)));
        EXPECT_VEC3_NEAR(o.localScale(), Vec3(2.0f));
        stepFrames(world, 30);
        EXPECT_QUAT_SAME_ROTATION(c.read(o), vec::fromEuler(Vec3(0, -90, 0))) << "the first turn is gone";
    }
}

}  // namespace
}  // namespace throng::test
