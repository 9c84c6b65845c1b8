#pragma once
// The arrangement every level has for the crowd leader: the track follower's
// object carries the leader as its child, so the leader's sideways offset is
// its x relative to the follower.

#include "platform/animation/Animator.h"
#include "platform/core/World.h"
#include "run/CustomSplineFollower.h"
#include "run/PlayerMovement.h"
#include "run/SwerveInputSystem.h"

namespace throng::test {

struct LeaderRig {
    Object& followerObject;
    CustomSplineFollower& follower;
    Object& leader;
    SwerveInputSystem& swerve;
    Animator& animator;
    PlayerMovement& movement;
};

// No track spline: the follower never moves its object, so whatever moves
// the leader is the leader's own doing.
inline LeaderRig makeLeaderRig(World& world) {
    Object& followerObject = world.createObject("Follower");
    auto& follower = followerObject.addComponent<CustomSplineFollower>();
    Object& leader = world.createObject("Leader", &followerObject);
    auto& swerve = leader.addComponent<SwerveInputSystem>();
    auto& animator = leader.addComponent<Animator>();
    auto& movement = leader.addComponent<PlayerMovement>();
    movement.xMin = -3;
    movement.xMax = 3;
    movement.moveSpeed = 4;
    movement.dragSpeed = 0.5f;
    movement.myAnim = &animator;
    movement.customSplineFollower = &follower;
    return {followerObject, follower, leader, swerve, animator, movement};
}

// Animation requests made on `target`, in order.
inline std::vector<std::string> animationRequests(World& world, const Object& target) {
    std::vector<std::string> out;
    const std::string path = world.pathOf(target);
    for (const auto& r : world.calls().records())
        if (r.facility == "animation" && r.target == path) out.push_back(r.call);
    return out;
}

}  // namespace throng::test
