#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "level_objects/Opponent.h"
#include "support/CrowdRig.h"
#include "support/LeaderRig.h"
#include "support/MathMatchers.h"

namespace throng::test {
namespace {

// One physics step per frame. A chase speed of 12.5 moves 0.25 a step, a
// length floats hold exactly, so arrivals fall on whole steps.
constexpr double kStep = 0.02;

struct Chase {
    World world;
    Object& leader;
    Object& opponentObject;
    Animator& animator;
    Opponent& opponent;

    explicit Chase(float distanceToKeep = 2, float distanceBeforeChase = 8, float chaseSpeed = 12.5f)
        : leader(world.createObject("Leader")),
          opponentObject(world.createObject("Opponent")),
          animator(opponentObject.addComponent<Animator>()),
          opponent(opponentObject.addComponent<Opponent>()) {
        leader.addComponent<PlayerMovement>();
        opponent.myAnimator = &animator;
        opponent.distanceToKeep = distanceToKeep;
        opponent.distanceBeforeChase = distanceBeforeChase;
        opponent.chaseSpeed = chaseSpeed;
        // Its own crowd, alive with two runners.
        makeCrowd(world, &opponentObject, {.isPlayer = false, .members = 2});
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(kStep);
    }
    std::vector<std::string> requests() { return animationRequests(world, opponentObject); }
    long count(const char* state) {
        const auto r = requests();
        return std::count(r.begin(), r.end(), std::string(state));
    }
};

TEST(Opponent, OneStepOfTheChase) {
    using Requests = std::vector<std::string>;
    const Requests idle{"Idle"}, chasing{"Idle", "Walking"}, arrived{"Idle", "Idle"};
    const struct {
        const char* name;
        Vec3 leader;
        float keep, before, speed;
        Vec3 after;
        bool tackling;
        Requests requests;
    } cases[] = {
        {"within range", {0, 0, 6}, 2, 8, 12.5f, {0, 0, 0.25f}, false, chasing},
        {"exactly at the range", {0, 0, 8}, 2, 8, 12.5f, {0, 0, 0}, false, idle},
        // Height counts: the leader is 10 away, 8 of it along the ground.
        {"above, in range", {0, 6, 8}, 2, 11, 12.5f, {0, 0.15f, 0.2f}, false, chasing},
        {"above, out of range", {0, 6, 8}, 2, 9, 12.5f, {0, 0, 0}, false, idle},
        {"never past the leader", {0, 0, 3}, 2, 8, 1000, {0, 0, 3}, false, chasing},
        {"exactly at the distance to keep", {0, 0, 2}, 2, 8, 12.5f, {0, 0, 0}, true, arrived},
        {"on the spot", {0, 0, 0}, 2, 8, 12.5f, {0, 0, 0}, true, arrived},
        // A range no wider than the kept distance never chases.
        {"range equal to the kept distance", {0, 0, 5.5f}, 5, 5, 12.5f, {0, 0, 0}, false, idle},
        {"range inside the kept distance", {0, 0, 4}, 5, 3, 12.5f, {0, 0, 0}, true, arrived},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Chase chase(c.keep, c.before, c.speed);
        chase.leader.setPosition(c.leader);
        chase.steps(1);
        EXPECT_VEC3_NEAR(chase.opponentObject.position(), c.after);
        EXPECT_FLOAT_EQ(chase.opponent.measuredDistance(), glm::length(c.leader));
        EXPECT_EQ(chase.opponent.isTackling(), c.tackling);
        EXPECT_EQ(chase.requests(), c.requests);
    }
}

TEST(Opponent, ChasesWhileInRangeStopsWhereItLosesItAndArrivesForGood) {
    Chase chase;
    chase.leader.setPosition({0, 0, 6});
    chase.steps(8);
    EXPECT_VEC3_NEAR(chase.opponentObject.position(), Vec3(0, 0, 2));
    EXPECT_EQ(chase.count("Walking"), 8);

    // Out of range: it stands where it is, still walking on screen.
    chase.leader.setPosition({0, 0, 12});
    chase.steps(3);
    EXPECT_VEC3_NEAR(chase.opponentObject.position(), Vec3(0, 0, 2));
    EXPECT_EQ(chase.requests().back(), "Walking");
    EXPECT_EQ(chase.count("Walking"), 8);

    // Back in range: 4 away, 2 to go at 0.25 a step, then it arrives.
    chase.leader.setPosition({0, 0, 6});
    chase.steps(8);
    EXPECT_VEC3_NEAR(chase.opponentObject.position(), Vec3(0, 0, 4));
    EXPECT_FALSE(chase.opponent.isTackling());
    chase.steps(1);
    EXPECT_TRUE(chase.opponent.isTackling());
    EXPECT_EQ(chase.requests().back(), "Idle");

    // The leader moves off but stays in range: the opponent stays put.
    chase.leader.setPosition({0, 0, 7});
    chase.steps(5);
    EXPECT_VEC3_NEAR(chase.opponentObject.position(), Vec3(0, 0, 4));
    EXPECT_EQ(chase.count("Walking"), 16);
    EXPECT_EQ(chase.requests().back(), "Idle");
    EXPECT_EQ(chase.count("Idle"), 2);  // before the first frame, and on arrival
    // Kept for a lunge the design may add; a tackling opponent does not move.
    EXPECT_FLOAT_EQ(chase.opponent.chaseSpeed, 62.5f);
}

TEST(Opponent, MeasuresFromWorldPositions) {
    Chase chase;
    // Both under parents that move them: local positions say nothing here.
    Object& leaderParent = chase.world.createObject("Follower");
    leaderParent.setPosition({10, 0, 0});
    chase.leader.setParent(&leaderParent, false);
    chase.leader.setLocalPosition({0, 0, 5});
    Object& stand = chase.world.createObject("Stand");
    stand.setPosition({10, 0, 1});
    stand.setEulerAngles({0, 90, 0});
    chase.opponentObject.setParent(&stand, false);
    chase.steps(1);
    EXPECT_FLOAT_EQ(chase.opponent.measuredDistance(), 4);
    EXPECT_VEC3_NEAR(chase.opponentObject.position(), Vec3(10, 0, 1.25f));
}

}  // namespace
}  // namespace throng::test
