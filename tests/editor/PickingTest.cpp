// Picking in the editor's view: an object is hit where it is drawn and
// where it collides, through its own and its parents' transforms; the
// nearest hit wins; hidden objects, other scenes' objects and a volume
// the eye is inside are not picked.

#include <gtest/gtest.h>

#include "editor/Picking.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/LookTable.h"
#include "platform/render/MeshRenderer.h"
#include "platform/spline/TrackSpline.h"
#include "support/MathMatchers.h"

namespace editor {
namespace {

using throng::Object;
using throng::World;

Ray alongZ(float x, float y) { return {Vec3(x, y, -50), Vec3(0, 0, 1)}; }

class PickingTest : public ::testing::Test {
protected:
    PickingTest() : scene(world.createScene("edited")) { world.setMode(throng::WorldMode::Edit); }

    Object& shown(const char* name, Vec3 at, const char* look = "cube", Object* parent = nullptr) {
        Object& o = world.createObject(name, parent);
        o.setLocalPosition(at);
        o.addComponent<throng::MeshRenderer>().mesh = look;
        return o;
    }
    Object* picked(const Ray& r) {
        const auto hit = pick(scene, r);
        return hit ? hit->object : nullptr;
    }

    World world;
    throng::Scene& scene;
};

TEST_F(PickingTest, TheNearestOfTheObjectsOnTheRayWins) {
    Object& far = shown("Far", {0, 0, 10});
    Object& nearer = shown("Near", {0, 0, 4});
    EXPECT_EQ(picked(alongZ(0, 0)), &nearer);
    const auto hit = pick(scene, alongZ(0, 0));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 50 + 4 - 0.5f, 1e-3f);
    nearer.setActive(false);
    EXPECT_EQ(picked(alongZ(0, 0)), &far);
    EXPECT_EQ(picked(alongZ(0.7f, 0)), nullptr);
    EXPECT_EQ(picked({Vec3(0, 0, 50), Vec3(1, 0, 0)}), nullptr) << "beside everything";
}

TEST_F(PickingTest, ATurnedStretchedChildIsHitWhereItIsDrawn) {
    Object& parent = world.createObject("Parent");
    parent.setLocalPosition({5, 0, 0});
    parent.setLocalEulerAngles({0, 90, 0});
    // Ten long along its own x, which the parent's turn lays along world -z.
    Object& bar = shown("Bar", {0, 0, 0}, "cube", &parent);
    bar.setLocalScale({10, 1, 1});
    EXPECT_EQ(picked({Vec3(5, 20, -4), Vec3(0, -1, 0)}), &bar);
    EXPECT_EQ(picked({Vec3(5, 20, 4), Vec3(0, -1, 0)}), &bar);
    EXPECT_EQ(picked({Vec3(8, 20, 0), Vec3(0, -1, 0)}), nullptr) << "where an unturned bar would be";
}

TEST_F(PickingTest, CollidersArePickedByTheirShape) {
    Object& box = world.createObject("Volume");
    auto& b = box.addComponent<throng::BoxCollider>();
    b.center = {0, 0, 20};
    b.size = {2, 2, 2};
    Object& ball = world.createObject("Ball");
    ball.setLocalPosition({10, 0, 0});
    ball.setLocalScale(Vec3(2));
    ball.addComponent<throng::SphereCollider>().radius = 1;
    EXPECT_EQ(picked(alongZ(0, 0)), &box);
    EXPECT_EQ(picked(alongZ(0, 1.5f)), nullptr);
    EXPECT_EQ(picked(alongZ(11.5f, 0)), &ball) << "radius 1 scaled by 2";
    EXPECT_EQ(picked(alongZ(10, 1.5f)), &ball);
    EXPECT_EQ(picked(alongZ(12.5f, 0)), nullptr);
    b.setEnabled(false);
    EXPECT_EQ(picked(alongZ(0, 0)), nullptr) << "a switched-off collider";
}

TEST_F(PickingTest, OnlyTheEditedScenesObjectsArePickedAndNotAVolumeAroundTheEye) {
    Object& ground = world.createObject("Ground");
    ground.addComponent<throng::BoxCollider>().size = {200, 200, 200};
    Object& inside = shown("Inside", {0, 0, 0});
    // The ray starts inside the ground's volume: the object in it is hit.
    EXPECT_EQ(picked({Vec3(0, 0, -10), Vec3(0, 0, 1)}), &inside);
    world.createScene("other");
    shown("Elsewhere", {0, 0, -5});
    EXPECT_EQ(picked({Vec3(0, 0, -10), Vec3(0, 0, 1)}), &inside);
}

TEST_F(PickingTest, ATrackIsPickedAlongItsRibbonNotAcrossItsCorners) {
    if (!throng::LookTable::global().findLook("trackRibbon")) GTEST_SKIP() << "no track look registered";
    // A quarter turn from +z to +x, 40 across.
    Object& track = shown("Track", {0, 0, 0}, "trackRibbon");
    track.addComponent<throng::TrackSpline>().controlPoints = {{0, 0, 0}, {0, 0, 22}, {18, 0, 40}, {40, 0, 40}};
    EXPECT_EQ(picked({Vec3(0, 30, 1), Vec3(0, -1, 0)}), &track) << "on the ribbon at its start";
    EXPECT_EQ(picked({Vec3(39, 30, 40), Vec3(0, -1, 0)}), &track) << "at its end";
    EXPECT_EQ(picked({Vec3(38, 30, 2), Vec3(0, -1, 0)}), nullptr) << "inside the turn's box, off the ribbon";
}

TEST_F(PickingTest, BoundsCoverWhatIsDrawnAndFallBackToPlaces) {
    Object& cube = shown("Cube", {1, 2, 3});
    cube.setLocalScale({2, 4, 6});
    const Bounds own = ownBounds(cube);
    EXPECT_FLOAT_EQ(own.min.x, 0);
    EXPECT_FLOAT_EQ(own.max.y, 4);
    EXPECT_FLOAT_EQ(own.max.z, 6);
    Object& empty = world.createObject("Route");
    empty.setLocalPosition({-10, 0, 0});
    Object& waypoint = world.createObject("Point", &empty);
    waypoint.setLocalPosition({0, 0, 30});
    EXPECT_TRUE(ownBounds(empty).empty());
    const Bounds tree = treeBounds(empty);
    EXPECT_FLOAT_EQ(tree.min.x, -10);
    EXPECT_FLOAT_EQ(tree.max.z, 30);
    // The whole scene by where things are: a ground far wider than the
    // level does not swamp it; a track's points count.
    Object& ground = shown("Ground", {0, -0.5f, 0});
    ground.setLocalScale({5000, 1, 5000});
    Object& track = world.createObject("Track");
    track.setLocalPosition({0, 0, 5});
    track.addComponent<throng::TrackSpline>().controlPoints = {{0, 0, 0}, {0, 0, 40}, {8, 0, 80}, {12, 0, 100}};
    const Bounds all = sceneBounds(scene);
    EXPECT_VEC3_NEAR(all.min, Vec3(-10, -0.5f, 0));
    EXPECT_VEC3_NEAR(all.max, Vec3(12, 2, 105));
}

}  // namespace
}  // namespace editor
