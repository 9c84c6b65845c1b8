/*
 * Checks how the children of an object are laid out on a circle given by its sphere collider's
 * radius and centre. Most tests build a Ring, set the positioner's public fields, lay it out by a
 * direct call or by running frames with realtime on, and read the children's local places and
 * turns. Random offsets come from the world's generator, so tests that predict them copy that
 * generator before the layout and replay its draws in the same order. The last tests cover the
 * collider added on demand and the choice of which children count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "crowd/CirclePositioner.h"
#include "crowd/TransformExtensions.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "support/Frames.h"
#include "support/MathMatchers.h"

namespace throng::test {
namespace {

using Position = CirclePositioner::PositionType;
using Orientation = CirclePositioner::OrientationType;

// A world with one ring object, its collider and its children. The world owns the objects, so the
// two pointers hold only as long as this Ring lives.
struct Ring {
    Ring(int children, float radius, Vec3 centre = Vec3(0.0f)) {
        Object& o = world.createObject("Ring");
        collider = &o.addComponent<SphereCollider>();
        collider->radius = radius;
        collider->center = centre;
        // Added after the collider, because a positioner on an object without one adds a sphere of
        // its own.
        positioner = &o.addComponent<CirclePositioner>();
        for (int i = 0; i < children; ++i) world.createObject("Child", &o);
    }
    Object& child(int i) { return *positioner->object().child(static_cast<std::size_t>(i)); }
    // Degrees about the vertical axis from +z toward +x, in [0, 360).
    float angleOf(int i) {
        // The x before z in atan2 puts 0 at +z: (2, 0, 0) gives 90, and (-2, 0, 0) gives -90,
        // which wraps to 270. The centre is taken off first so that a shifted collider does not
        // skew the angle.
        const Vec3 p = child(i).localPosition() - collider->center;
        return vec::wrapDegrees(glm::degrees(std::atan2(p.x, p.z)));
    }

    World world;
    SphereCollider* collider = nullptr;
    CirclePositioner* positioner = nullptr;
};

Quat yaw(float degrees) { return vec::fromEuler(Vec3(0, degrees, 0)); }

// Four children stand 90 degrees apart from +z toward +x, and each one's yaw equals the angle of
// its place, so it looks away from the centre.
TEST(CircleRing, DynamicSpreadsTheChildrenEvenlyFacingOutward) {
    Ring ring(4, 2);
    ring.positioner->m_OrientationType = Orientation::Dynamic;
    ring.positioner->ApplyPositioning();
    const Vec3 places[] = {{0, 0, 2}, {2, 0, 0}, {0, 0, -2}, {-2, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_VEC3_NEAR(ring.child(i).localPosition(), places[i]);
        EXPECT_QUAT_SAME_ROTATION(ring.child(i).localRotation(), yaw(90.0f * static_cast<float>(i)));
        // The expected angles go through a quaternion and back because one rotation can be written
        // as several sets of Euler angles; this gives both sides the same form.
        EXPECT_VEC3_NEAR(ring.positioner->GetOrientation(i), vec::toEuler(yaw(90.0f * static_cast<float>(i))));
    }

    ring.positioner->RotationOffset = 1;  // half a step further round
    ring.positioner->ApplyPositioning();
    // Half of the 90 degree step is 45, and 2 * sin(45) = 2 * cos(45) = sqrt(2).
    EXPECT_VEC3_NEAR(ring.child(0).localPosition(), Vec3(std::sqrt(2.0f), 0, std::sqrt(2.0f)));
    EXPECT_QUAT_SAME_ROTATION(ring.child(0).localRotation(), yaw(45));
}

// A lone child's step is the full 360 degrees, so an offset of 1, half a step, is 180 and puts it
// behind: z goes from -1 + 3 = 2 to -1 - 3 = -4.
TEST(CircleRing, OneChildSitsAheadOfTheColliderCentreOrBehindItWhenOffset) {
    const Vec3 centre(1, 0.5f, -1);
    for (int offset : {0, 1}) {
        SCOPED_TRACE(offset);
        Ring ring(1, 3, centre);
        ring.positioner->RotationOffset = offset;
        ring.positioner->ApplyPositioning();
        EXPECT_VEC3_NEAR(ring.child(0).localPosition(), centre + Vec3(0, 0, offset ? -3.0f : 3.0f));
    }
}

// With a fixed step the number of children no longer sets the spacing: they may fill part of the
// circle or run past a full turn and overlap.
TEST(CircleRing, FixedStepsPlaceTheChildrenByAngleOrByArcLength) {
    const struct {
        const char* name;
        Position type;
        float value;
        int children;
        float radius;
        std::vector<float> degrees;
    } cases[] = {
        // A quarter turn each: the fifth and sixth come round onto the first two.
        {"angle", Position::Angle, 0.25f, 6, 1, {0, 90, 180, 270, 0, 90}},
        // An arc of 1 on a radius of 2: 1 / (2 * 2 pi) of a turn, about 28.6 degrees.
        {"distance", Position::Distance, 1.0f, 3, 2, {0, 28.6479f, 57.2958f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ring ring(c.children, c.radius);
        ring.positioner->m_PositionType = c.type;
        ring.positioner->CirclePositionValue = c.value;
        ring.positioner->ApplyPositioning();
        for (int i = 0; i < c.children; ++i) {
            // A place at 0 can come out of angleOf just under 360 through rounding, so plain
            // subtraction could be off by a whole turn.
            EXPECT_NEAR(angleBetweenDegrees(ring.angleOf(i), c.degrees[static_cast<std::size_t>(i)]), 0.0f, 1e-3f)
                << "child " << i << " at " << ring.angleOf(i);
            EXPECT_NEAR(glm::length(ring.child(i).localPosition()), c.radius, 1e-5f);
        }
    }
}

// Fixed gives all children the same value, Incremental multiplies it by the child's index (0, 30,
// 60 degrees), and None leaves the rotation the child already has.
TEST(CircleRing, OrientationTypesSetTheRotationWithoutRegardToThePlace) {
    Ring ring(3, 2);
    ring.child(1).setLocalEulerAngles(Vec3(10, 20, 30));
    // Saved here because the next two layouts overwrite this child's rotation; it is put back
    // before None is tried.
    const Quat kept = ring.child(1).localRotation();

    ring.positioner->m_OrientationType = Orientation::Fixed;
    ring.positioner->OrientationValue = Vec3(0, 180, 0);
    ring.positioner->ApplyPositioning();
    for (int i = 0; i < 3; ++i) EXPECT_QUAT_SAME_ROTATION(ring.child(i).localRotation(), yaw(180));

    ring.positioner->m_OrientationType = Orientation::Incremental;
    ring.positioner->OrientationValue = Vec3(0, 30, 0);
    ring.positioner->ApplyPositioning();
    for (int i = 0; i < 3; ++i)
        EXPECT_QUAT_SAME_ROTATION(ring.child(i).localRotation(), yaw(30.0f * static_cast<float>(i)));

    ring.child(1).setLocalRotation(kept);
    ring.positioner->m_OrientationType = Orientation::None;
    ring.positioner->ApplyPositioning();
    EXPECT_QUAT_SAME_ROTATION(ring.child(1).localRotation(), kept);
    EXPECT_VEC3_NEAR(ring.child(1).localPosition(), Vec3(std::sqrt(3.0f), 0, -1));  // 120 degrees round
    // GetPosition does not report the place just applied: child 1 stands at (sqrt(3), 0, -1), yet
    // the result is zero, as it is for a negative index.
    EXPECT_VEC3_NEAR(ring.positioner->GetPosition(1), Vec3(0.0f));
    EXPECT_VEC3_NEAR(ring.positioner->GetPosition(-7), Vec3(0.0f));
}

TEST(CircleRing, InactiveChildrenKeepTheirPlaceAndTheActiveOnesTakeTheFirstPlaces) {
    Ring ring(4, 2);
    ring.positioner->m_OrientationType = Orientation::Dynamic;
    ring.child(1).setActive(false);
    const Vec3 untouched(5, 5, 5);
    // A place off the ring, so that a layout which touched this child would show.
    ring.child(1).setLocalPosition(untouched);
    ring.positioner->ApplyPositioning();
    // Spaced for four, applied to the three active ones.
    EXPECT_VEC3_NEAR(ring.child(0).localPosition(), Vec3(0, 0, 2));
    EXPECT_VEC3_NEAR(ring.child(1).localPosition(), untouched);
    // Child 2 takes the second place, at 90 degrees, since child 1 is passed over. The fourth
    // place, (-2, 0, 0), stays empty.
    EXPECT_VEC3_NEAR(ring.child(2).localPosition(), Vec3(2, 0, 0));
    EXPECT_VEC3_NEAR(ring.child(3).localPosition(), Vec3(0, 0, -2));

    ring.positioner->IncludeInactive = true;
    ring.positioner->ApplyPositioning();
    EXPECT_VEC3_NEAR(ring.child(1).localPosition(), Vec3(2, 0, 0));
}

// The third place finds no child to keep a rotation from, and the whole layout is dropped: even
// the two active children, whose places were already worked out, do not move.
TEST(CircleRing, KeepingRotationsWithAnInactiveChildAppliesNoLayoutAtAll) {
    Ring ring(3, 2);
    ring.positioner->m_OrientationType = Orientation::None;
    ring.child(2).setActive(false);
    std::vector<Vec3> before;
    for (int i = 0; i < 3; ++i) {
        ring.child(i).setLocalPosition(Vec3(static_cast<float>(i), 7, 0));
        before.push_back(ring.child(i).localPosition());
    }
    // A copy, so drawing from it leaves the world's generator alone. It must be taken before the
    // layout, while both are in the same state.
    Random expected = ring.world.random();
    ring.positioner->ApplyPositioning();
    for (int i = 0; i < 3; ++i) EXPECT_VEC3_NEAR(ring.child(i).localPosition(), before[static_cast<std::size_t>(i)]);
    // It stopped at the third place, the first with no child to keep a
    // rotation from, after that place's seven draws.
    expected.skip(21);
    // Equal next numbers from so wide a range show that both generators stand at the same point,
    // three places of seven draws on.
    EXPECT_EQ(ring.world.random().range(0, 1 << 30), expected.range(0, 1 << 30));
}

// A bound of 0.5 varies the 30 degree step by up to 15 either way, and the varied step is
// multiplied by the child's index. Child 0 therefore never leaves the start, while child 10 ranges
// from 10 * 15 = 150 to 10 * 45 = 450 degrees.
TEST(CircleRing, RandomBoundsVaryTheRingEveryFrameWithinTheirLimits) {
    Ring ring(11, 2);
    ring.positioner->m_UpdateInRealtime = true;
    ring.positioner->m_PositionType = Position::Angle;
    ring.positioner->CirclePositionValue = 1.0f / 12.0f;  // 30 degrees
    ring.positioner->RandomCirclePositionOffset = 0.5f;
    bool moved = false;
    float lastAngle = -1;
    for (int frame = 0; frame < 20; ++frame) {
        ring.world.runFrame(kFrameDt);
        EXPECT_NEAR(angleBetweenDegrees(ring.angleOf(0), 0), 0.0f, 1e-3f) << "child 0 stays at the start";
        // Child 10 may stray from 150 to 450 degrees: anywhere but the open
        // arc from 90 to 150.
        const float a = ring.angleOf(10);
        EXPECT_FALSE(a > 90.001f && a < 149.999f) << a;
        // The -1 means no earlier frame, since angleOf gives nothing below 0. One change in 20
        // frames is enough, as a single pair of draws could happen to agree.
        if (lastAngle >= 0 && std::fabs(a - lastAngle) > 1e-3f) moved = true;
        lastAngle = a;
    }
    EXPECT_TRUE(moved);

    // With the step fixed again, child 0 is back at angle 0, so its z must be the radius exactly
    // and only x may stray.
    ring.positioner->RandomCirclePositionOffset = 0;
    ring.positioner->RandomPositionOffset = Vec3(0.25f, 0, 0);
    for (int frame = 0; frame < 10; ++frame) {
        ring.world.runFrame(kFrameDt);
        EXPECT_LE(std::fabs(ring.child(0).localPosition().x), 0.25f);
        EXPECT_NEAR(ring.child(0).localPosition().z, 2.0f, 1e-5f);
    }
}

TEST(CircleRing, EachChildTakesSevenDrawsInAFixedOrderWhateverTheBounds) {
    // Per child: the step's change, then the shift's x, y and z, then the
    // turn's x, y and z. A zero bound still takes its number.
    struct Case {
        // A fraction of the step: 0.5 on 90 degrees draws a change from -45 to 45.
        float step;
        Vec3 shift, turn;
    };
    const Case cases[] = {
        {0.5f, Vec3(0.1f, 0.2f, 0.3f), Vec3(10, 20, 30)},
        {0.0f, Vec3(0.0f, 0.2f, 0.0f), Vec3(0, 0, 30)},
        {0.0f, Vec3(0.0f), Vec3(0.0f)},
    };
    for (const Case& k : cases) {
        Ring ring(2, 2);
        ring.positioner->m_PositionType = Position::Angle;
        ring.positioner->CirclePositionValue = 0.25f;  // 90 degrees
        ring.positioner->RandomCirclePositionOffset = k.step;
        ring.positioner->RandomPositionOffset = k.shift;
        ring.positioner->RandomOrientationOffset = k.turn;
        ring.positioner->m_OrientationType = Orientation::Fixed;
        // Copied before the layout so that the loop below can replay the same draws.
        Random expected = ring.world.random();
        ring.positioner->ApplyPositioning();

        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const float j = expected.range(-90.0f * k.step, 90.0f * k.step);
            Vec3 shift, turn;
            // One draw per statement keeps the order x, y, z. Written as the arguments of one
            // constructor call, C++ would leave their order open and the replay could differ
            // between compilers.
            shift.x = expected.range(-k.shift.x, k.shift.x);
            shift.y = expected.range(-k.shift.y, k.shift.y);
            shift.z = expected.range(-k.shift.z, k.shift.z);
            turn.x = expected.range(-k.turn.x, k.turn.x);
            turn.y = expected.range(-k.turn.y, k.turn.y);
            turn.z = expected.range(-k.turn.z, k.turn.z);
            // The change is scaled by the index: with j = 20, child 1 stands at 110 degrees. Child
            // 0 stays at 0 whatever j is, but its number is still drawn.
            const float theta = glm::radians((90.0f + j) * static_cast<float>(i));
            EXPECT_VEC3_NEAR(ring.child(i).localPosition(),
                             Vec3(2.0f * std::sin(theta), 0.0f, 2.0f * std::cos(theta)) + shift);
            // OrientationValue is left at its default, so the Fixed rotation is the random turn
            // alone.
            EXPECT_QUAT_SAME_ROTATION(ring.child(i).localRotation(), vec::fromEuler(turn));
        }
        // The generator is left where fourteen draws leave it.
        EXPECT_EQ(ring.world.random().range(0, 1 << 30), expected.range(0, 1 << 30));
    }
}

// A ring laid out again after a change matches a ring laid out once with
// the new settings, exactly: its kept angles and rotations are made anew
// when they no longer hold, and a child moved by something else is put back.
TEST(CircleRing, ALayoutAfterAChangeIsTheLayoutOfAFreshRing) {
    // Builds a ring in a new world and returns its poses by value, since the ring and its world
    // are gone when the call returns.
    const auto layOut = [](int children, float radius, Orientation orientation) {
        Ring fresh(children, radius);
        fresh.positioner->m_OrientationType = orientation;
        fresh.positioner->OrientationValue = Vec3(0, 180, 0);
        fresh.positioner->ApplyPositioning();
        std::vector<std::pair<Vec3, Quat>> out;
        for (int i = 0; i < children; ++i)
            out.emplace_back(fresh.child(i).localPosition(), fresh.child(i).localRotation());
        return out;
    };
    for (Orientation orientation : {Orientation::Fixed, Orientation::Dynamic, Orientation::Incremental}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        Ring ring(3, 2);
        ring.positioner->m_OrientationType = orientation;
        ring.positioner->OrientationValue = Vec3(0, 180, 0);
        // Must return nothing, because a failed ASSERT returns from this lambda only; the steps
        // after it still run. The step name appears in the failure message.
        const auto expectLike = [&ring](const std::vector<std::pair<Vec3, Quat>>& want, const char* step) {
            SCOPED_TRACE(step);
            ASSERT_EQ(ring.positioner->object().childCount(), want.size());
            for (std::size_t i = 0; i < want.size(); ++i) {
                // Compared without tolerance: a second layout must give the very same floats as a
                // first one, not merely close ones.
                EXPECT_EQ(ring.child(static_cast<int>(i)).localPosition(), want[i].first) << i;
                EXPECT_EQ(ring.child(static_cast<int>(i)).localRotation(), want[i].second) << i;
            }
        };
        ring.positioner->ApplyPositioning();
        expectLike(layOut(3, 2, orientation), "first");

        // One child loses only its place and another only its turn, so checking one of the two
        // would not be enough to put both back.
        ring.child(1).setLocalPosition(Vec3(5, 5, 5));
        ring.child(2).setLocalRotation(yaw(33));
        ring.positioner->ApplyPositioning();
        expectLike(layOut(3, 2, orientation), "children moved by something else");

        // Each place is checked against its own turn, not the turn a
        // neighbour was given.
        ring.child(0).setLocalRotation(ring.child(1).localRotation());
        // Under Fixed the children's turns are all equal, so there this move is the only real
        // change: child 1 on a place that is right for child 2 but not for itself.
        ring.child(1).setLocalPosition(ring.child(2).localPosition());
        ring.positioner->ApplyPositioning();
        expectLike(layOut(3, 2, orientation), "a neighbour's place and turn");

        // Changed on the collider, without telling the positioner, so the next layout has to
        // notice the new radius itself.
        ring.collider->radius = 3;
        ring.positioner->ApplyPositioning();
        expectLike(layOut(3, 3, orientation), "a wider ring");

        // A fourth child narrows the even step from 120 to 90 degrees, so the places of children 1
        // and 2 change as well.
        ring.world.createObject("Child", &ring.positioner->object());
        ring.positioner->ApplyPositioning();
        expectLike(layOut(4, 3, orientation), "one child more");

        // A random step draws its own angles; the ring without one after it
        // is the plain ring again.
        ring.positioner->RandomCirclePositionOffset = 0.5f;
        ring.positioner->ApplyPositioning();
        ring.positioner->RandomCirclePositionOffset = 0;
        ring.positioner->ApplyPositioning();
        expectLike(layOut(4, 3, orientation), "random parts and back");
    }
}

// The children start at the local origin, so a child still there shows that no layout ran.
// Realtime and the enabled flag are both needed; once both are on, one frame lays the ring out and
// child 1 lands half a turn round.
TEST(CircleRing, OnlyAnEnabledRealtimePositionerMovesTheChildrenEachFrame) {
    Ring ring(2, 2);
    ring.world.runFrame(kFrameDt);
    EXPECT_VEC3_NEAR(ring.child(0).localPosition(), Vec3(0.0f)) << "realtime off";
    ring.positioner->m_UpdateInRealtime = true;
    ring.positioner->setEnabled(false);
    ring.world.runFrame(kFrameDt);
    EXPECT_VEC3_NEAR(ring.child(0).localPosition(), Vec3(0.0f)) << "disabled";
    ring.positioner->setEnabled(true);
    ring.world.runFrame(kFrameDt);
    EXPECT_VEC3_NEAR(ring.child(1).localPosition(), Vec3(0, 0, -2));
}

// The collider exists as soon as addComponent returns, before a frame runs, and the positioner
// refers to that same one.
TEST(CircleRing, AnObjectWithoutASphereColliderGetsATriggerOne) {
    World world;
    Object& o = world.createObject("Ring");
    auto& positioner = o.addComponent<CirclePositioner>();
    SphereCollider* added = o.getComponent<SphereCollider>();
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->isTrigger);
    EXPECT_EQ(positioner.sphereCollider(), added);
    EXPECT_TRUE(positioner.CreatePositions().empty()) << "no children, no places";
}

// The child's own flag decides, not whether its parents are active. B is left out only while
// inactive children are not asked for, and the grandchild is left out either way; the result keeps
// child order.
TEST(ChildrenTransforms, TakesDirectChildrenByTheirOwnActiveFlag) {
    World world;
    Object& parent = world.createObject("Parent");
    auto& positioner = parent.addComponent<CirclePositioner>();
    Object& a = world.createObject("A", &parent);
    Object& b = world.createObject("B", &parent);
    world.createObject("Grandchild", &a);
    b.setActive(false);
    // Switched off through its parent only: still taken.
    parent.setActive(false);
    EXPECT_EQ(TransformExtensions::GetChildrenTransforms(positioner, false), (std::vector<Object*>{&a}));
    EXPECT_EQ(TransformExtensions::GetChildrenTransforms(positioner, true), (std::vector<Object*>{&a, &b}));
}

}  // namespace
}  // namespace throng::test
