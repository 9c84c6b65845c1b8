// Adding a layout component to an object while a scene is edited runs what
// adding it in an editor does: the positioners' volumes become triggers and
// the lattices bring the volume they lay out in. In play, adding one does not.

#include <gtest/gtest.h>

#include "crowd/CirclePositioner.h"
#include "crowd/GridPositioner.h"
#include "layout_toolkit/OrloCircle.h"
#include "layout_toolkit/OrloGrid.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

namespace throng::test {
namespace {

// The volume the component lays out in, after it was added to an object that
// already had a solid one of that kind (null when there is none).
template <class T, class V>
const Collider* volumeAfterAdding(World& world, WorldMode mode, bool withSolidVolume) {
    world.setMode(mode);
    Object& o = world.createObject("Layout");
    if (withSolidVolume) o.addComponent<V>();
    o.addComponent<T>();
    return o.getComponent<V>();
}

TEST(EditorAdd, PositionersMakeTheirVolumeATriggerOnlyWhileEditing) {
    World circleWorld, gridWorld, playWorld;
    const Collider* circle = volumeAfterAdding<CirclePositioner, SphereCollider>(circleWorld, WorldMode::Edit, true);
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->isTrigger);
    const Collider* grid = volumeAfterAdding<GridPositioner, BoxCollider>(gridWorld, WorldMode::Edit, true);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isTrigger);
    const Collider* played = volumeAfterAdding<GridPositioner, BoxCollider>(playWorld, WorldMode::Play, true);
    ASSERT_NE(played, nullptr);
    EXPECT_FALSE(played->isTrigger);
}

TEST(EditorAdd, LatticesBringTheVolumeTheyNeedWhileEditing) {
    World gridWorld, circleWorld;
    EXPECT_NE((volumeAfterAdding<OrloGrid, BoxCollider>(gridWorld, WorldMode::Edit, false)), nullptr);
    EXPECT_NE((volumeAfterAdding<OrloCircle, SphereCollider>(circleWorld, WorldMode::Edit, false)), nullptr);
}

}  // namespace
}  // namespace throng::test
