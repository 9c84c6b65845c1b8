#include <gtest/gtest.h>

#include "level_objects/EndingLine.h"
#include "platform/physics/Collider.h"
#include "support/Frames.h"
#include "support/LeaderRig.h"

namespace throng::test {
namespace {

TEST(EndingLine, IsCrossedOnceAndOnlyByTheLeadersOwnObject) {
    World world;
    LeaderRig rig = makeLeaderRig(world);
    auto& leaderBody = rig.leader.addComponent<SphereCollider>();
    // The crowd root under the leader, and a runner running ahead of it.
    auto& crowdVolume = world.createObject("Crowd", &rig.leader).addComponent<SphereCollider>();
    auto& runner = world.createObject("Runner").addComponent<SphereCollider>();
    auto& line = world.createObject("Line").addComponent<EndingLine>();
    EXPECT_EQ(EndingLine::instance(world).get(), &line);
    rig.movement.continueMoving();
    stepFrames(world, 1);

    World::triggerEnter(line, runner);
    World::triggerEnter(line, crowdVolume);
    EXPECT_FALSE(line.checkIfCrossedWinLine());
    EXPECT_FALSE(rig.movement.reachedEndingLine());
    EXPECT_TRUE(rig.movement.isMoving());

    World::triggerEnter(line, leaderBody);
    EXPECT_TRUE(line.checkIfCrossedWinLine());
    EXPECT_TRUE(rig.movement.reachedEndingLine());
    EXPECT_FALSE(rig.movement.isMoving());
    // The leader speeds up for the ending run once per crossing it is told of.
    EXPECT_FLOAT_EQ(rig.movement.moveSpeed, 4 * 1.25f);

    rig.movement.continueMoving();
    World::triggerEnter(line, leaderBody);
    EXPECT_FLOAT_EQ(rig.movement.moveSpeed, 4 * 1.25f);
    EXPECT_TRUE(rig.movement.isMoving()) << "a second crossing does not stop the ending run";

    // A second line would take over; levels have one.
    auto& other = world.createObject("Line2").addComponent<EndingLine>();
    EXPECT_EQ(EndingLine::instance(world).get(), &other);
    EXPECT_FALSE(other.checkIfCrossedWinLine());
}

}  // namespace
}  // namespace throng::test
