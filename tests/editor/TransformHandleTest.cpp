// The transform handle's maths at a known camera: which axis is under the
// pointer, and what a drag of so many pixels does to the object's local
// transform, through its parent's.

#include <gtest/gtest.h>

#include "editor/TransformHandle.h"
#include "platform/core/World.h"
#include "support/MathMatchers.h"

namespace editor {
namespace {

using throng::Object;
using throng::Quat;

constexpr int kHandleW = 800, kHandleH = 600;

// Ten units behind `at`, looking down +z (or down on it, pitch 89).
OrbitCamera lookingAt(Vec3 at, float pitch = 0) {
    OrbitCamera c;
    c.target = at;
    c.yaw = 0;
    c.pitch = pitch;
    c.distance = 10;
    return c;
}

class TransformHandleTest : public ::testing::Test {
protected:
    throng::World world;
    // World units per pixel ten units in front of the eye.
    const float k = lookingAt(Vec3(0)).unitsPerPixel(10, kHandleH);
    const float length = TransformHandle::kScreenLength * k;

    // Drags `axis` from one screen point to the next, as the view does.
    void drag(Object& o, Tool tool, int axis, const OrbitCamera& cam, Vec2 from, Vec2 to) {
        TransformHandle h;
        ASSERT_TRUE(h.begin(o, tool, axis, cam, from.x, from.y, kHandleW, kHandleH));
        EXPECT_TRUE(h.apply(o, cam, to.x, to.y, kHandleW, kHandleH));
        h.end();
    }
};

TEST_F(TransformHandleTest, TheAxisUnderThePointer) {
    Object& o = world.createObject("Box");
    const OrbitCamera cam = lookingAt(Vec3(0));
    const struct {
        Tool tool;
        Vec2 at;
        int axis;
    } cases[] = {
        {Tool::Move, {450, 300}, 0},
        {Tool::Move, {497, 304}, 0},
        {Tool::Move, {400, 240}, 1},
        {Tool::Move, {520, 300}, -1},
        {Tool::Move, {600, 500}, -1},
        {Tool::Scale, {430, 300}, 0},
        // The x ring is seen edge-on as an upright line through the centre;
        // the z ring faces the eye, a hundred pixels round.
        {Tool::Rotate, {400, 260}, 0},
        {Tool::Rotate, {471, 229}, 2},
        {Tool::Rotate, {450, 250}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransformHandle::hitAxis(o, c.tool, cam, c.at.x, c.at.y, kHandleW, kHandleH), c.axis)
            << "tool " << static_cast<int>(c.tool) << " at " << c.at.x << ", " << c.at.y;
}

TEST_F(TransformHandleTest, MovingAlongXFollowsThePointer) {
    Object& o = world.createObject("Box");
    for (const float n : {40.0f, -25.0f}) {
        o.setLocalPosition({0, 0, 0});
        drag(o, Tool::Move, 0, lookingAt(Vec3(0)), {450, 300}, {450 + n, 300});
        EXPECT_VEC3_NEAR(o.localPosition(), Vec3(n * k, 0, 0));
    }
    // Off the axis only the axis counts: the object stays on it, within a
    // pixel of where the pointer's column crosses it.
    o.setLocalPosition({0, 0, 0});
    drag(o, Tool::Move, 0, lookingAt(Vec3(0)), {450, 300}, {480, 340});
    EXPECT_EQ(o.localPosition().y, 0);
    EXPECT_EQ(o.localPosition().z, 0);
    EXPECT_NEAR(o.localPosition().x, 30 * k, k);
}

TEST_F(TransformHandleTest, AMoveIsTurnedIntoTheParentsFrame) {
    Object& parent = world.createObject("Parent");
    parent.setLocalPosition({2, 0, 3});
    parent.setLocalEulerAngles({0, 90, 0});
    parent.setLocalScale(Vec3(2));
    Object& o = world.createObject("Child", &parent);
    o.setLocalPosition({1, 0, 0});
    ASSERT_VEC3_NEAR(o.position(), Vec3(2, 0, 1));
    drag(o, Tool::Move, 0, lookingAt(o.position()), {450, 300}, {490, 300});
    // 40 pixels along the world's x: the parent's -90 degree turn makes it
    // its z, and its scale halves it.
    EXPECT_VEC3_NEAR(o.position(), Vec3(2 + 40 * k, 0, 1));
    EXPECT_VEC3_NEAR(o.localPosition(), Vec3(1, 0, 40 * k / 2));
}

TEST_F(TransformHandleTest, RotatingFollowsThePointerRoundTheRing) {
    Object& parent = world.createObject("Parent");
    parent.setLocalEulerAngles({0, 90, 0});
    Object& o = world.createObject("Child", &parent);
    const OrbitCamera cam = lookingAt(Vec3(0), 89);
    const float c = std::sqrt(0.5f) * length;
    const Vec3 from(c, 0, c), to(-c, 0, c);
    const Vec3 a = cam.toScreen(from, kHandleW, kHandleH), b = cam.toScreen(to, kHandleW, kHandleH);
    ASSERT_EQ(TransformHandle::hitAxis(o, Tool::Rotate, cam, a.x, a.y, kHandleW, kHandleH), 1);
    const Quat before = o.rotation();
    drag(o, Tool::Rotate, 1, cam, Vec2(a), Vec2(b));
    // A quarter turn about the world's y that takes `from` onto `to`.
    const Quat turn = glm::angleAxis(glm::radians(-90.0f), Vec3(0, 1, 0));
    ASSERT_VEC3_NEAR(turn * glm::normalize(from), glm::normalize(to));
    EXPECT_QUAT_SAME_ROTATION(o.rotation(), turn * before);
    EXPECT_QUAT_SAME_ROTATION(o.localRotation(), glm::inverse(parent.rotation()) * turn * before);
}

TEST_F(TransformHandleTest, ScalingAlongTheObjectsOwnAxis) {
    Object& o = world.createObject("Box");
    // Turned so that its own x stands up the screen.
    o.setLocalEulerAngles({0, 0, 90});
    o.setLocalScale({1.5f, 1, 1});
    const OrbitCamera cam = lookingAt(Vec3(0));
    ASSERT_EQ(TransformHandle::hitAxis(o, Tool::Scale, cam, 400, 250, kHandleW, kHandleH), 0);
    drag(o, Tool::Scale, 0, cam, {400, 250}, {400, 200});
    EXPECT_VEC3_NEAR(o.localScale(), Vec3(3, 1, 1));
    // Past the centre it stops small, never turning inside out.
    drag(o, Tool::Scale, 0, cam, {400, 250}, {400, 400});
    EXPECT_GT(o.localScale().x, 0);
    EXPECT_LT(o.localScale().x, 0.1f);
}

TEST_F(TransformHandleTest, AnAxisPointingAtTheEyeIsNotGrabbed) {
    Object& o = world.createObject("Box");
    TransformHandle h;
    EXPECT_FALSE(h.begin(o, Tool::Move, 2, lookingAt(Vec3(0)), 400, 300, kHandleW, kHandleH));
    EXPECT_FALSE(h.active());
    const Vec3 was = o.localPosition();
    EXPECT_FALSE(h.apply(o, lookingAt(Vec3(0)), 450, 320, kHandleW, kHandleH));
    EXPECT_EQ(o.localPosition(), was);
}

}  // namespace
}  // namespace editor
