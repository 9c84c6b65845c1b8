/*
 * Checks how objects place themselves in a hierarchy and the rotation math beneath that. The
 * fixture tests set a parent's local place and read the child's world place, or set the world
 * place and read the local one back, including after reparenting and after setters that change
 * nothing. The later tests need no hierarchy: they pin down the axes, the order of Euler turns,
 * and the ranges that angles come back in.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/Frames.h"
#include "support/MathMatchers.h"

namespace throng::test {
namespace {

class TransformTest : public ::testing::Test {
protected:
    // The order matters: members are initialized as declared, and the references below are made
    // from this world.
    World world;
    Object& parent = world.createObject("Parent");
    Object& child = world.createObject("Child", &parent);

    // Moved, turned a quarter about y and doubled: each piece of the
    // parent's transform shows in its children.
    void placeParent() {
        parent.setLocalPosition({1, 2, 3});
        parent.setLocalEulerAngles({0, 90, 0});
        parent.setLocalScale(Vec3(2.0f));
    }
};

TEST_F(TransformTest, ChildWorldPlaceComposesScaleThenRotationThenPosition) {
    placeParent();
    child.setLocalPosition({1, 0, 0});
    child.setLocalEulerAngles({0, 90, 0});
    // (1, 0, 0) doubled, turned to (0, 0, -2), then moved by (1, 2, 3).
    EXPECT_VEC3_NEAR(child.position(), Vec3(1, 2, 1));
    // The turns add up: 90 from the parent and 90 of its own make 180, which faces forward to -z.
    EXPECT_VEC3_NEAR(child.forward(), Vec3(0, 0, -1));
    EXPECT_VEC3_NEAR(child.lossyScale(), Vec3(2.0f));
    EXPECT_VEC3_NEAR(parent.transformPoint({0, 0, 1}), Vec3(3, 2, 3));
    // Undoes the steps in reverse: (1, 2, 1) less (1, 2, 3) is (0, 0, -2), turned back to (2, 0,
    // 0), then halved.
    EXPECT_VEC3_NEAR(parent.inverseTransformPoint(child.position()), Vec3(1, 0, 0));
}

TEST_F(TransformTest, ChildFollowsAParentMovedAfterItsPlaceWasRead) {
    child.setLocalPosition({0, 0, 1});
    // Reading first lets a cached world place go stale if moves are not
    // passed down.
    EXPECT_VEC3_NEAR(child.position(), Vec3(0, 0, 1));
    placeParent();
    EXPECT_VEC3_NEAR(child.position(), Vec3(3, 2, 3));
}

TEST_F(TransformTest, SetPositionInWorldSolvesForTheLocalPlace) {
    placeParent();
    // The same world place as in the composing test, so the local answer must be the (1, 0, 0)
    // that led to it there.
    child.setPosition({1, 2, 1});
    EXPECT_VEC3_NEAR(child.localPosition(), Vec3(1, 0, 0));
    // 180 in the world less the parent's 90 leaves 90 for the child.
    child.setRotation(vec::fromEuler({0, 180, 0}));
    EXPECT_VEC3_NEAR(child.localEulerAngles(), Vec3(0, 90, 0));
}

TEST_F(TransformTest, ReparentingKeepsWorldOrLocalAsAsked) {
    placeParent();
    Object& mover = world.createObject("Mover");
    mover.setLocalPosition({4, 0, 0});
    mover.setLocalEulerAngles({0, 30, 0});

    // Keeping the world place means new local values: position (1.5, -1, 1.5), a turn of -60 about
    // y and a scale of 0.5 cancel the parent's transform.
    mover.setParent(&parent, true);
    EXPECT_VEC3_NEAR(mover.position(), Vec3(4, 0, 0));
    EXPECT_QUAT_SAME_ROTATION(mover.rotation(), vec::fromEuler({0, 30, 0}));
    EXPECT_VEC3_NEAR(mover.lossyScale(), Vec3(1.0f));

    const Vec3 localPos = mover.localPosition();
    const Quat localRot = mover.localRotation();
    // With false the local values stay as they are, and the world place becomes whatever the new
    // parent makes of them.
    mover.setParent(&child, false);
    EXPECT_VEC3_NEAR(mover.localPosition(), localPos);
    EXPECT_QUAT_SAME_ROTATION(mover.localRotation(), localRot);
    EXPECT_VEC3_NEAR(mover.position(), child.transformPoint(localPos));
}

// A setter given what the object has, bit for bit, leaves its stamps and its
// subtree's world alone; any other value, a zero of the other sign too,
// changes them.
TEST_F(TransformTest, ASetterGivenTheValueItHasChangesNothingAndAnyOtherValueDoes) {
    placeParent();
    child.setLocalPosition({0, 0, 1});
    const uint64_t version = child.worldVersion();
    const uint64_t stamp = parent.localStamp(), scale = parent.scaleStamp();
    // These are the values placeParent set. The rotation is passed back as the quaternion read
    // from the parent, since equality here is of bits and not of nearly equal angles.
    parent.setLocalPosition({1, 2, 3});
    parent.setLocalRotation(parent.localRotation());
    parent.setLocalScale(Vec3(2.0f));
    EXPECT_EQ(parent.localStamp(), stamp);
    EXPECT_EQ(parent.scaleStamp(), scale);
    EXPECT_EQ(child.worldVersion(), version);

    // A move of the parent must also change the child's world version, though nothing was set on
    // the child.
    parent.setLocalPosition({1, 2, 3.5f});
    EXPECT_GT(parent.localStamp(), stamp);
    EXPECT_NE(child.worldVersion(), version);
    EXPECT_VEC3_NEAR(child.position(), Vec3(3, 2, 3.5f));

    child.setLocalPosition({0, 0, 1});
    const uint64_t before = child.localStamp();
    // -0.0f == 0.0f is true, so comparing with == would miss this change; the bits differ in the
    // sign.
    child.setLocalPosition({-0.0f, 0, 1});
    EXPECT_GT(child.localStamp(), before);
}

TEST(Transform, QuarterTurnAboutYFacesRightAndTranslateFollowsOwnAxes) {
    World world;
    Object& o = world.createObject("O");
    o.setLocalEulerAngles({0, 90, 0});
    EXPECT_VEC3_NEAR(o.forward(), Vec3(1, 0, 0));
    EXPECT_VEC3_NEAR(o.right(), Vec3(0, 0, -1));
    EXPECT_VEC3_NEAR(o.up(), Vec3(0, 1, 0));

    o.translate({2, 0, 0}, Space::Self);
    // Own right is now world -z, so this step goes to (0, 0, -2); the next one, along world x,
    // ignores the turn.
    EXPECT_VEC3_NEAR(o.position(), 2.0f * o.right());
    o.translate({2, 0, 0}, Space::World);
    EXPECT_VEC3_NEAR(o.position(), Vec3(2, 0, -2));
}

TEST(Transform, LookAtTurnsForwardTowardThePoint) {
    World world;
    Object& o = world.createObject("O");
    o.setPosition({1, 1, 1});
    o.lookAt({1, 1, -5});
    EXPECT_VEC3_NEAR(o.forward(), Vec3(0, 0, -1));
    EXPECT_VEC3_NEAR(o.up(), Vec3(0, 1, 0));
}

TEST(LookRotation, TurnsForwardOntoTheDirectionWithUpKeptUp) {
    // None of these is vertical, which keeps up.y above zero; lengths differ from 1 to show that
    // the direction need not be normalized.
    const Vec3 directions[] = {{1, 0, 0}, {0, 0, -1}, {3, 4, 0}, {-1, -2, 5}, {0, 0, 1}};
    for (const Vec3& d : directions) {
        SCOPED_TRACE(::testing::Message() << d.x << ", " << d.y << ", " << d.z);
        const Quat q = vec::lookRotation(d);
        EXPECT_VEC3_NEAR(vec::forward(q), vec::normalized(d));
        // Up stays in the plane of +y and forward, on the +y side: no roll.
        EXPECT_NEAR(glm::dot(vec::right(q), Vec3(0, 1, 0)), 0.0f, 1e-5f);
        EXPECT_GT(vec::up(q).y, 0.0f);
    }
}

TEST(LookRotation, DegenerateDirectionsStillGiveAProperRotation) {
    EXPECT_QUAT_SAME_ROTATION(vec::lookRotation(Vec3(0.0f)), Quat(1, 0, 0, 0));
    // Straight up is parallel to +y, so the two give no sideways axis. A unit length shows that
    // the result is still a rotation, and a NaN would fail these checks.
    const Quat up = vec::lookRotation({0, 1, 0});
    EXPECT_VEC3_NEAR(vec::forward(up), Vec3(0, 1, 0));
    EXPECT_NEAR(glm::length(up), 1.0f, 1e-5f);
}

TEST(Euler, AppliesZThenXThenY) {
    const Vec3 e(30, 45, 60);
    // The rightmost factor of a quaternion product acts first, so this reads z, then x, then y.
    const Quat composed = vec::fromEuler({0, e.y, 0}) * vec::fromEuler({e.x, 0, 0}) * vec::fromEuler({0, 0, e.z});
    EXPECT_QUAT_SAME_ROTATION(vec::fromEuler(e), composed);

    // Turning y before x would send +z to +x here, and +x to -z below.
    EXPECT_VEC3_NEAR(vec::forward(vec::fromEuler({90, 90, 0})), Vec3(0, -1, 0));
    EXPECT_VEC3_NEAR(vec::right(vec::fromEuler({0, 90, 90})), Vec3(0, 1, 0));
}

TEST(Euler, SingleAxisTurnsFollowTheRightHandedYUpConvention) {
    const float r = 2.0f, a = 30.0f;
    // The sine of 30 degrees is 0.5, so r * s is 1 and r * c about 1.732. A positive x turn tips
    // forward down, hence the minus sign in its case.
    const float s = std::sin(glm::radians(a)), c = std::cos(glm::radians(a));
    EXPECT_VEC3_NEAR(vec::fromEuler({0, a, 0}) * Vec3(0, 0, r), Vec3(r * s, 0, r * c));
    EXPECT_VEC3_NEAR(vec::fromEuler({a, 0, 0}) * Vec3(0, 0, r), Vec3(0, -r * s, r * c));
    EXPECT_VEC3_NEAR(vec::fromEuler({0, 0, a}) * Vec3(r, 0, 0), Vec3(r * c, r * s, 0));
}

TEST(Euler, AnglesRoundTripThroughARotation) {
    // x stays below 90 or above 270. Beyond that the same rotation has another set of angles, as
    // {100, 0, 0} equals {80, 180, 180}, and each angle could not be expected back.
    const Vec3 angles[] = {
        {0, 0, 0},     {10, 20, 30}, {45, 0, 0},      {0, 90, 0},     {0, 180, 0},    {0, 270, 0},    {0, 359.5f, 0},
        {300, 10, 20}, {89, 45, 45}, {271, 200, 350}, {15, 135, 180}, {330, 300, 90}, {0, 0, 359.9f}, {60, 0, 270},
    };
    for (const Vec3& e : angles) {
        SCOPED_TRACE(::testing::Message() << e.x << ", " << e.y << ", " << e.z);
        const Vec3 back = vec::toEuler(vec::fromEuler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
            // Measured around the circle, since rounding may bring 0 back as a little under 360.
            EXPECT_NEAR(angleBetweenDegrees(back[i], e[i]), 0.0f, 0.01f);
        }
    }
}

TEST(Euler, StraightUpOrDownGivesAnglesOfTheSameRotation) {
    // At x = +-90 the y and z turns share an axis, so only the rotation, not
    // each angle, can come back.
    const Vec3 angles[] = {{90, 30, 0}, {90, 10, 40}, {270, 0, 60}, {270, 120, 300}};
    for (const Vec3& e : angles) {
        SCOPED_TRACE(::testing::Message() << e.x << ", " << e.y << ", " << e.z);
        const Quat q = vec::fromEuler(e);
        const Vec3 back = vec::toEuler(q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        EXPECT_QUAT_SAME_ROTATION(vec::fromEuler(back), q);
    }
}

TEST(Euler, WrapDegreesLandsInZeroTo360) {
    const struct {
        float in, out;
    } cases[] = {{0, 0}, {360, 0}, {-90, 270}, {725, 5}, {-0.0f, 0}, {-1e-7f, 0}, {359.5f, 359.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const float w = vec::wrapDegrees(c.in);
        EXPECT_NEAR(w, c.out, 1e-4f);
        EXPECT_GE(w, 0.0f);
        EXPECT_LT(w, 360.0f);
    }
}

}  // namespace
}  // namespace throng::test
