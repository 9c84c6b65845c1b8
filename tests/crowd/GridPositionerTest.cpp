/*
 * Checks where a grid component places and turns the children of its object within a box collider,
 * and what it does to the collider itself. Most tests build a Box, which is a fresh world with one
 * grid object, set fields on its positioner, then call ApplyPositioning or run a frame and read
 * the children's local transforms back. Fields take effect at the next call, so a test can change
 * one and apply again to the same Box.
 */
#include <gtest/gtest.h>

#include <vector>

#include "crowd/GridPositioner.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "support/Frames.h"
#include "support/MathMatchers.h"

namespace throng::test {
namespace {

using Position = GridPositioner::PositionType;
using Orientation = GridPositioner::OrientationType;

struct Box {
    // Both components go on one object, collider first: a positioner added to an object without a
    // box collider ends up with one of its own, as the last test shows. Children are created in
    // index order, which is what child(i) relies on.
    Box(int children, Vec3 size, Vec3 points, Vec3 centre = Vec3(0.0f)) {
        Object& o = world.createObject("Grid");
        collider = &o.addComponent<BoxCollider>();
        collider->size = size;
        collider->center = centre;
        positioner = &o.addComponent<GridPositioner>();
        positioner->PositionValue = points;
        for (int i = 0; i < children; ++i) world.createObject("Child", &o);
    }
    Object& child(int i) { return *positioner->object().child(static_cast<std::size_t>(i)); }

    // Holds the objects that the two pointers below refer to, so they are valid only as long as
    // this Box.
    World world;
    BoxCollider* collider = nullptr;
    GridPositioner* positioner = nullptr;
};

// Points run along x first, then z, then y, starting at the box's lower corner. The step on an
// axis is its size over one less than its count: 2 / (3 - 1) = 1 in the first case. Centring
// shifts a row by half a step for each point left free, so the unused third row of the five-child
// case moves by 1.5, from -1 to 0.5.
TEST(GridLayout, ChildrenFillRowsFromTheLowerCornerOrCentredWithUnusedPointsOutside) {
    const struct {
        const char* name;
        int children;
        Vec3 size, points;
        bool centre, clamp;
        std::vector<Vec3> grid;  // every point, in filling order
    } cases[] = {
        {"corner", 2, {2, 1, 1}, {3, 1, 1}, false, false, {{-1, -0.5f, -0.5f}, {0, -0.5f, -0.5f}, {1, -0.5f, -0.5f}}},
        // Centring a row of two shifts it by half a step; the free point ends
        // up past the box, or on its face when clamped.
        {"centred",
         2,
         {2, 1, 1},
         {3, 1, 1},
         true,
         false,
         {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {1.5f, -0.5f, -0.5f}}},
        {"centred and clamped",
         2,
         {2, 1, 1},
         {3, 1, 1},
         true,
         true,
         {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {1, -0.5f, -0.5f}}},
        // Five in three rows of three: a full row, a centred row of two, and
        // the layer's rows shifted half a step along z.
        {"five in a square",
         5,
         {2, 1, 2},
         {3, 1, 3},
         true,
         false,
         {{-1, -0.5f, -0.5f},
          {0, -0.5f, -0.5f},
          {1, -0.5f, -0.5f},
          {-0.5f, -0.5f, 0.5f},
          {0.5f, -0.5f, 0.5f},
          {1.5f, -0.5f, 0.5f},
          {0.5f, -0.5f, 1.5f},
          {1.5f, -0.5f, 1.5f},
          {2.5f, -0.5f, 1.5f}}},
        // Three children in rows of two: the layer's rows are shifted by the
        // rows counted along z (three), not along x, so the two rows used sit
        // a full step up rather than centred.
        {"rows counted along z",
         3,
         {2, 1, 2},
         {2, 1, 3},
         true,
         false,
         {{-1, -0.5f, 0}, {1, -0.5f, 0}, {0, -0.5f, 1}, {2, -0.5f, 1}, {1, -0.5f, 2}, {3, -0.5f, 2}}},
        // Three children two to a layer: both layers are used, so nothing
        // shifts along y, and the upper layer's one child is centred.
        {"layers", 3, {2, 2, 0}, {2, 2, 1}, true, false, {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {2, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Box box(c.children, c.size, c.points);
        box.positioner->CenterPositions = c.centre;
        box.positioner->ClampWithinBounds = c.clamp;
        const std::vector<Vec3> grid = box.positioner->CreatePositions();
        // Stops the test on a size mismatch, since the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(grid.size(), c.grid.size());
        for (std::size_t i = 0; i < grid.size(); ++i) EXPECT_VEC3_NEAR(grid[i], c.grid[i]) << "point " << i;
        // Children take the points in the same order as the grid, so each case needs at least as
        // many points as children.
        box.positioner->ApplyPositioning();
        for (int i = 0; i < c.children; ++i)
            EXPECT_VEC3_NEAR(box.child(i).localPosition(), c.grid[static_cast<std::size_t>(i)]) << "child " << i;
    }
}

// In Grid mode the value is the number of points, rounded down; in Distance mode it is the wanted
// step. For 1.5 in a width of 4, two whole steps fit, giving three points, and the spacing becomes
// 4 / 2 = 2. An axis with one point or none has spacing 0.
TEST(GridLayout, CountsAndSpacingFollowThePositionType) {
    const struct {
        const char* name;
        Position type;
        Vec3 value, size;
        Vec3 count, spacing;
        int total;
    } cases[] = {
        {"grid rounds down", Position::Grid, {2.9f, 1, 1}, {4, 1, 1}, {2, 1, 1}, {4, 0, 0}, 2},
        {"grid total", Position::Grid, {3, 2, 4}, {2, 1, 3}, {3, 2, 4}, {1, 1, 1}, 24},
        // A wanted 1.5 in a box 4 wide: three points, stretched to 2 apart.
        {"distance", Position::Distance, {1.5f, 1, 5}, {4, 2, 1}, {3, 3, 1}, {2, 1, 0}, 9},
        {"no points", Position::Grid, {3, 0, 3}, {1, 1, 1}, {3, 0, 3}, {0.5f, 0, 0.5f}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No children are needed: the number of points comes from the value and the box size
        // alone.
        Box box(0, c.size, c.value);
        box.positioner->m_PositionType = c.type;
        EXPECT_VEC3_NEAR(box.positioner->Count(), c.count);
        EXPECT_VEC3_NEAR(box.positioner->Spacing(), c.spacing);
        EXPECT_EQ(box.positioner->TotalCount(), c.total);
        EXPECT_EQ(box.positioner->CreatePositions().size(), static_cast<std::size_t>(c.total));
    }
}

// The box is centred on (1, 1, 1) with size 2, so its lower corner is the origin. One child fills
// a row of one, which leaves no free point for centring to shift by.
TEST(GridLayout, OnePointOnAnAxisSitsOnTheLowerFaceWithoutCentring) {
    Box box(1, {2, 2, 2}, {1, 1, 1}, Vec3(1, 1, 1));
    box.positioner->CenterPositions = true;
    box.positioner->ApplyPositioning();
    EXPECT_VEC3_NEAR(box.child(0).localPosition(), Vec3(0.0f));
}

// Two points, at x = -1 and 1, serve four children, so children 2 and 3 stay on the second.
TEST(GridLayout, ExtraChildrenShareTheLastPointAndAnEmptyGridMovesNobody) {
    Box box(4, {2, 0, 0}, {2, 1, 1});
    box.positioner->ApplyPositioning();
    EXPECT_VEC3_NEAR(box.child(1).localPosition(), Vec3(1, 0, 0));
    EXPECT_VEC3_NEAR(box.child(2).localPosition(), Vec3(1, 0, 0));
    EXPECT_VEC3_NEAR(box.child(3).localPosition(), Vec3(1, 0, 0));

    box.child(0).setLocalPosition(Vec3(7, 7, 7));
    // A zero on one axis makes the total zero, so there is no last point to fall back on and child
    // 0 keeps its place.
    box.positioner->PositionValue = Vec3(2, 1, 0);
    box.positioner->ApplyPositioning();
    EXPECT_VEC3_NEAR(box.child(0).localPosition(), Vec3(7, 7, 7));
}

TEST(GridLayout, AnInactiveChildIsNeitherCountedNorMovedUnlessIncluded) {
    Box box(3, {2, 0, 0}, {3, 1, 1});
    box.positioner->CenterPositions = true;
    box.child(0).setActive(false);
    box.child(0).setLocalPosition(Vec3(5, 5, 5));
    // The skipped child uses up no point: child 1 takes the first one, and two children in a row
    // of three shift by half a step, from -1 to -0.5.
    box.positioner->ApplyPositioning();
    EXPECT_EQ(box.positioner->ChildCount(), 2);
    EXPECT_VEC3_NEAR(box.child(0).localPosition(), Vec3(5, 5, 5));
    // Centred for the two active children.
    EXPECT_VEC3_NEAR(box.child(1).localPosition(), Vec3(-0.5f, 0, 0));
    EXPECT_VEC3_NEAR(box.child(2).localPosition(), Vec3(0.5f, 0, 0));

    // Three children now fill the row of three, so the centring shift vanishes and child 0 gets
    // the corner.
    box.positioner->IncludeInactive = true;
    box.positioner->ApplyPositioning();
    EXPECT_EQ(box.positioner->ChildCount(), 3);
    EXPECT_VEC3_NEAR(box.child(0).localPosition(), Vec3(-1, 0, 0));
    EXPECT_VEC3_NEAR(box.child(2).localPosition(), Vec3(1, 0, 0));
}

TEST(GridLayout, OrientationIsSetWithoutARandomPart) {
    Box box(3, {2, 0, 0}, {3, 1, 1});
    // Stays set for the whole test, so the exact angles expected below also show that it adds
    // nothing.
    box.positioner->RandomOrientationOffset = Vec3(45, 45, 45);
    box.child(1).setLocalEulerAngles(Vec3(0, 20, 0));
    box.positioner->ApplyPositioning();
    EXPECT_QUAT_SAME_ROTATION(box.child(1).localRotation(), vec::fromEuler(Vec3(0, 20, 0))) << "None keeps";

    box.positioner->m_OrientationType = Orientation::Fixed;
    box.positioner->OrientationValue = Vec3(0, 180, 0);
    box.positioner->ApplyPositioning();
    for (int i = 0; i < 3; ++i)
        EXPECT_QUAT_SAME_ROTATION(box.child(i).localRotation(), vec::fromEuler(Vec3(0, 180, 0)));

    // The angle is the value times the child's index: 0, 30 and 60 degrees about y.
    box.positioner->m_OrientationType = Orientation::Incremental;
    box.positioner->OrientationValue = Vec3(0, 30, 0);
    box.positioner->ApplyPositioning();
    for (int i = 0; i < 3; ++i) {
        EXPECT_QUAT_SAME_ROTATION(box.child(i).localRotation(),
                                  vec::fromEuler(Vec3(0, 30.0f * static_cast<float>(i), 0)));
        EXPECT_VEC3_NEAR(box.positioner->GetOrientation(i), Vec3(0, 30.0f * static_cast<float>(i), 0));
    }
    // The two forms are not interchangeable: one index gives zero here, while three indexes give
    // the grid point, -1 + 2 * 1 = 1 along x.
    EXPECT_VEC3_NEAR(box.positioner->GetPosition(2), Vec3(0.0f));
    EXPECT_VEC3_NEAR(box.positioner->GetPosition(2, 0, 0), Vec3(1, 0, 0));
}

// The shift is at most 0.5 on each axis, so the child at the corner (-1, -1, -1) can reach -0.5,
// and clamping keeps it from going below -1.
TEST(GridLayout, RandomShiftMovesTheChildrenEveryFrameInsideAClampedBox) {
    Box box(1, {2, 2, 2}, {2, 2, 2});
    box.positioner->m_UpdateInRealtime = true;
    box.positioner->ClampWithinBounds = true;
    box.positioner->RandomPositionOffset = Vec3(0.5f);
    bool moved = false;
    Vec3 last(-9.0f);
    for (int frame = 0; frame < 10; ++frame) {
        box.world.runFrame(kFrameDt);
        const Vec3 p = box.child(0).localPosition();
        for (int a = 0; a < 3; ++a) {
            EXPECT_GE(p[a], -1.0f);  // the first point sits on the lower corner
            EXPECT_LE(p[a], -0.5f);
        }
        // Comparison starts at the second frame, because the first placement would count as a move
        // even without randomness. One difference in ten frames is enough, so two equal draws do
        // not fail the test.
        if (frame > 0 && p != last) moved = true;
        last = p;
    }
    EXPECT_TRUE(moved);
}

TEST(GridLayout, InPlayTheBoxIsSwitchedOffAndResetMakesItATrigger) {
    Box box(0, {1, 1, 1}, {1, 1, 1});
    box.positioner->Reset();
    EXPECT_TRUE(box.collider->isTrigger);
    EXPECT_TRUE(box.collider->enabled());
    // Reset leaves the collider enabled; it is running a frame that switches it off.
    box.world.runFrame(kFrameDt);
    EXPECT_FALSE(box.collider->enabled());

    // Starts from an object with no collider: adding the positioner alone must supply one that is
    // already a trigger, without a call to Reset.
    World world;
    Object& bare = world.createObject("Bare");
    auto& positioner = bare.addComponent<GridPositioner>();
    ASSERT_NE(positioner.boxCollider(), nullptr);
    EXPECT_TRUE(positioner.boxCollider()->isTrigger);
}

}  // namespace
}  // namespace throng::test
