#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "level_objects/EndingPodium.h"
#include "platform/physics/Collider.h"
#include "support/FingerInput.h"
#include "support/Frames.h"
#include "support/LeaderRig.h"
#include "support/MathMatchers.h"

namespace throng::test {
namespace {

TEST(Leader, SetsTheTargetFrameRateBeforeTheFirstFrame) {
    World world;
    makeLeaderRig(world);
    int seenInFirstFrame = 0;
    atFrame(world, 1, [&] { seenInFirstFrame = world.app().targetFrameRate; });
    EXPECT_EQ(world.app().targetFrameRate, -1);
    world.runFrame(kFrameDt);
    EXPECT_EQ(seenInFirstFrame, 60);
}

// What one frame of the finger does and where the leader's sideways offset
// stands after it.
struct FingerFrame {
    std::vector<InputEvents::Pointer> events;
    float offset;
};

void playFrames(World& world, FingerInput& finger, const Object& leader, double dt,
                const std::vector<FingerFrame>& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        finger.next(frames[i].events);
        world.runFrame(dt);
        EXPECT_NEAR(leader.localPosition().x, frames[i].offset, 1e-5) << "after frame " << i + 1;
    }
}

TEST(Leader, AppliesEachFramesDragInEveryPhysicsStepOfTheNextFrame) {
    // 20 px at a gain of 0.5 over a 0.02 s step: 0.2 per step.
    const struct {
        const char* name;
        double dt;
        float perFrame;  // 0.2 for each step the frame runs
    } cases[] = {
        {"one step per frame", 0.02, 0.2f},
        {"two steps per frame", 0.04, 0.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        FingerInput finger;
        world.setInputSource(&finger);
        LeaderRig rig = makeLeaderRig(world);
        rig.movement.continueMoving();
        const float s = c.perFrame;
        // The delta measured in a frame's onFrame comes after that frame's
        // physics steps, so it shows one frame later.
        playFrames(world, finger, rig.leader, c.dt,
                   {
                       {{press(100)}, 0},
                       {{moveTo(120)}, 0},
                       {{moveTo(110)}, s},  // the +20 px, while the -10 px is measured
                       {{}, s - s / 2},     // the -10 px
                       {{}, s - s / 2},     // held still: nothing
                   });
    }
}

TEST(Leader, NeitherAPressNorAStillFingerNorAReleaseLeavesDrift) {
    World world;
    FingerInput finger;
    world.setInputSource(&finger);
    LeaderRig rig = makeLeaderRig(world);
    rig.movement.continueMoving();
    // A stale delta would show in the physics step of the frame that presses
    // again, since a press does not measure.
    playFrames(world, finger, rig.leader, 0.02,
               {
                   {{press(100)}, 0},
                   {{}, 0},
                   {{}, 0},
                   {{moveTo(140)}, 0},
                   {{release(140)}, 0},
                   {{press(300)}, 0},
                   {{}, 0},
                   {{}, 0},
               });
    EXPECT_EQ(rig.swerve.MoveFactorX(), 0.0f);
}

TEST(Leader, ClampsItsOffsetFromTheFollowerNotFromTheWorld) {
    const struct {
        const char* name;
        float xMin, xMax;
        float pressed, afterRight, afterLeft, afterNudge;
    } cases[] = {
        {"limits either side", -1, 1, 0, 1, -1, -0.97f},
        // Any step with the finger down puts the offset inside the limits.
        {"equal limits pin the offset", 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        FingerInput finger;
        world.setInputSource(&finger);
        LeaderRig rig = makeLeaderRig(world);
        // Away from the origin and turned a quarter, so the world's x and the
        // leader's offset are different things.
        rig.followerObject.setPosition({10, 0, 5});
        rig.followerObject.setEulerAngles({0, 90, 0});
        rig.leader.setLocalPosition({0, 0.5f, 0.25f});
        rig.movement.xMin = c.xMin;
        rig.movement.xMax = c.xMax;
        rig.movement.continueMoving();
        // +200 px then -400 px: 2 and 4 units a step, well past the limits;
        // then +3 px, 0.03.
        playFrames(world, finger, rig.leader, 0.02,
                   {
                       {{press(500)}, c.pressed},
                       {{moveTo(700)}, c.pressed},
                       {{moveTo(300)}, c.afterRight},
                       {{moveTo(303)}, c.afterLeft},
                       {{}, c.afterNudge},
                   });
        EXPECT_NEAR(rig.leader.localPosition().y, 0.5f, 1e-5);
        EXPECT_NEAR(rig.leader.localPosition().z, 0.25f, 1e-5);
        // The follower's right is the world's -z.
        EXPECT_VEC3_NEAR(rig.leader.position(), Vec3(10.25f, 0.5f, 5 - c.afterNudge));
    }
}

TEST(Leader, ADragStepTooBigForAFloatMovesNothingAndNoNaNReachesThePosition) {
    World world;
    FingerInput finger;
    world.setInputSource(&finger);
    LeaderRig rig = makeLeaderRig(world);
    // Turned, so a step along the leader's right touches two world axes.
    rig.followerObject.setEulerAngles({0, 90, 0});
    rig.leader.setLocalPosition({1, 0.5f, 0.25f});
    // 20 px at this gain is beyond a float's range: the step is infinite.
    rig.movement.dragSpeed = 3e38f;
    rig.movement.continueMoving();
    playFrames(world, finger, rig.leader, 0.02, {{{press(500)}, 1}, {{moveTo(520)}, 1}, {{moveTo(480)}, 1}, {{}, 1}});
    const Vec3 p = rig.leader.position(), local = rig.leader.localPosition();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_TRUE(std::isfinite(p[axis])) << "world axis " << axis;
        EXPECT_TRUE(std::isfinite(local[axis])) << "local axis " << axis;
    }
    EXPECT_NEAR(local.y, 0.5f, 1e-5);
    EXPECT_NEAR(local.z, 0.25f, 1e-5);
}

TEST(Leader, StandsStillUntilTheRunStarts) {
    World world;
    FingerInput finger;
    world.setInputSource(&finger);
    LeaderRig rig = makeLeaderRig(world);
    playFrames(world, finger, rig.leader, 0.02,
               {{{press(100)}, 0}, {{moveTo(300)}, 0}, {{moveTo(500)}, 0}, {{moveTo(700)}, 0}});
    EXPECT_FALSE(rig.movement.isMoving());
    EXPECT_FALSE(rig.follower.isMoving());
}

TEST(Leader, EndingLineStopsIdlesSpeedsUpOnceAndThenWalksForward) {
    World world;
    LeaderRig rig = makeLeaderRig(world);
    rig.followerObject.setEulerAngles({0, 90, 0});
    rig.leader.setLocalEulerAngles({0, 30, 0});
    rig.movement.continueMoving();
    world.runFrame(0.02);
    ASSERT_TRUE(rig.follower.isMoving());

    rig.movement.onReachingFinishLine();

    EXPECT_EQ(rig.movement.moveSpeed, 5.0f);
    EXPECT_TRUE(rig.movement.reachedEndingLine());
    EXPECT_FALSE(rig.movement.isMoving());
    EXPECT_FALSE(rig.follower.isMoving());
    EXPECT_EQ(rig.animator.state(), "Idle");
    EXPECT_EQ(animationRequests(world, rig.leader), (std::vector<std::string>{"Walking", "Idle"}));

    // Forming the tower: no motion until the crowd manager lets it go on.
    const Vec3 atLine = rig.leader.position();
    stepFrames(world, 5, 0.02);
    EXPECT_VEC3_NEAR(rig.leader.position(), atLine);

    rig.movement.continueMoving();
    EXPECT_EQ(rig.movement.moveSpeed, 5.0f);
    stepFrames(world, 3, 0.02);
    // Facing 120 degrees: three steps of 5 units/s * 0.02 s along it.
    const float yaw = glm::radians(120.0f);
    EXPECT_VEC3_NEAR(rig.leader.position(), atLine + Vec3(std::sin(yaw), 0, std::cos(yaw)) * 0.3f);
}

TEST(Podium, FirstContactWinsAndStopsTheLeaderOnlyAfterEightTenths) {
    World world;
    LeaderRig rig = makeLeaderRig(world);
    Object& podium = world.createObject("Podium");
    podium.addComponent<EndingPodium>();
    auto& podiumCollider = podium.addComponent<BoxCollider>();
    auto& floorCollider = world.createObject("Floor").addComponent<BoxCollider>();
    rig.movement.continueMoving();
    world.runFrame(0.02);

    World::collisionEnter(rig.movement, floorCollider);
    EXPECT_FALSE(rig.movement.won());

    World::collisionEnter(rig.movement, podiumCollider);
    EXPECT_TRUE(rig.movement.won());
    stepFrames(world, 20, 0.02);
    // A second contact, halfway through the wait, must not start a second stop.
    World::collisionEnter(rig.movement, podiumCollider);
    stepFrames(world, 19, 0.02);
    // 0.78 s since the contact: still walking onto the podium.
    EXPECT_TRUE(rig.movement.isMoving());
    EXPECT_EQ(rig.animator.state(), "Walking");

    world.runFrame(0.02);
    EXPECT_FALSE(rig.movement.isMoving());
    EXPECT_FALSE(rig.follower.isMoving());
    EXPECT_EQ(rig.animator.state(), "Win");

    // Set going again, nothing more stops it.
    rig.movement.continueMoving();
    World::collisionEnter(rig.movement, podiumCollider);
    stepFrames(world, 60, 0.02);
    EXPECT_TRUE(rig.movement.isMoving());
    EXPECT_TRUE(rig.movement.won());
    EXPECT_EQ(animationRequests(world, rig.leader), (std::vector<std::string>{"Walking", "Win", "Walking"}));
}

}  // namespace
}  // namespace throng::test
