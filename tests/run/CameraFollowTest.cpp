/*
 * Checks how the camera zooms with the crowd, rides with the leader and turns at the ending, by
 * running whole frames of a small world and reading the camera back. CameraRig builds that world,
 * with leader and camera as siblings under one follower. The component takes its offset from the
 * leader in the first frame, so it matters whether a test moves the leader before or after that
 * frame. Expected zooms are 60 degrees plus zoomPerFame for each runner.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Camera.h"
#include "platform/tween/Tweens.h"
#include "run/CameraFollow.h"
#include "run/MatchWidth.h"
#include "support/CrowdRig.h"
#include "support/Frames.h"
#include "support/MathMatchers.h"

namespace throng::test {
namespace {

// A level's arrangement: the follower's object carries the leader and the
// camera; the player's crowd hangs under the leader.
struct CameraRig {
    // Members are initialised in this order and later ones use earlier ones: the leader needs the
    // follower as parent, the crowd needs the leader, and both components need cameraObject. The
    // references point into the world, so a rig must not outlive it.
    World& world;
    Object& follower;
    Object& leader;
    CrowdRig crowd;
    Object& cameraObject;
    Camera& camera;
    CameraFollow& follow;

    explicit CameraRig(World& w, int runners = 0)
        : world(w),
          follower(w.createObject("Follower")),
          leader(w.createObject("Leader", &follower)),
          crowd(makeCrowd(w, &leader, {.members = runners})),
          cameraObject(w.createObject("Camera", &follower)),
          camera(cameraObject.addComponent<Camera>()),
          follow(cameraObject.addComponent<CameraFollow>()) {
        cameraObject.setLocalPosition(Vec3(0.5f, 4, -8));
        follow.target = Ref<Object>(leader);
        follow.cam = Ref<Camera>(camera);
        follow.formationManager = Ref<FormationManager>(crowd.manager);
    }
    void addRunners(int n) { crowd.addRunners(n); }
    // Looks the operation up by name in the component's type and runs it without arguments. The
    // result is dereferenced unchecked, so the name must be a registered one.
    void call(const char* operation) { follow.type().findOperation(operation)->invoke(follow, Json::array()); }
};

TEST(CameraFollow, AnEmptyCrowdGivesSixtyDegreesUnlessTheViewWasAlreadyNinetyOrMore) {
    // 89.9 and 90 pin the boundary: below 90 the view becomes 60 + 0 * 2, at exactly 90 it is left
    // alone.
    const struct { float before, after; } cases[] = {{75.0f, 60.0f}, {89.9f, 60.0f}, {90.0f, 90.0f}, {120.0f, 120.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        World world;
        CameraRig rig(world);
        rig.follow.zoomPerFame = 2;
        rig.camera.fieldOfView = c.before;
        world.runFrame(kFrameDt);
        EXPECT_EQ(rig.camera.fieldOfView, c.after);
    }
}

TEST(CameraFollow, TheZoomFollowsTheCrowdUntilOneStepPassesNinetyAndThenFreezes) {
    World world;
    CameraRig rig(world, 10);
    rig.follow.zoomPerFame = 2;
    world.runFrame(kFrameDt);
    EXPECT_FLOAT_EQ(rig.camera.fieldOfView, 80.0f);
    // Sixteen runners ask for 60 + 16 * 2 = 92. The view still stands at 80 when that step is
    // taken, so it goes through and overshoots.
    rig.addRunners(6);
    world.runFrame(kFrameDt);
    EXPECT_FLOAT_EQ(rig.camera.fieldOfView, 92.0f) << "not capped at 90";
    // Neither a smaller nor a larger crowd moves it again.
    for (Object* runner :
         std::vector<Object*>(rig.crowd.root.children().begin(), rig.crowd.root.children().begin() + 12))
        world.destroy(*runner);
    // Four runners would ask for 68, so an unchanged 92 shows that the view already set decides,
    // not the size of the crowd.
    stepFrames(world, 2);
    ASSERT_EQ(rig.crowd.size(), 4u);
    EXPECT_FLOAT_EQ(rig.camera.fieldOfView, 92.0f);
    rig.addRunners(30);
    stepFrames(world, 2);
    EXPECT_FLOAT_EQ(rig.camera.fieldOfView, 92.0f);
}

TEST(CameraFollow, RidesWithTheLeadersHeightAndForwardPositionButNeverSideways) {
    World world;
    CameraRig rig(world);
    rig.leader.setLocalPosition(Vec3(3, 0, 0));
    world.runFrame(kFrameDt);  // offset taken: (-2.5, 4, -8), of which y and z count
    const struct {
        Vec3 leader, camera;
    } cases[] = {
        {{3, 0, 0}, {0.5f, 4, -8}},
        {{-3, 0, 0}, {0.5f, 4, -8}},
        {{-3, 1, 5}, {0.5f, 5, -3}},
    };
    // If the sideways part of the offset counted, a leader at -3 would put the camera's x at -5.5;
    // it stays 0.5. In the last case y is 1 + 4 and z is 5 - 8.
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.leader));
        rig.leader.setLocalPosition(c.leader);
        world.runFrame(kFrameDt);
        EXPECT_VEC3_NEAR(rig.cameraObject.localPosition(), c.camera);
    }
    // In the follower's frame: the camera rides along the track with it.
    rig.follower.setPosition(Vec3(10, 0, 20));
    rig.follower.setEulerAngles(Vec3(0, 90, 0));
    world.runFrame(kFrameDt);
    EXPECT_VEC3_NEAR(rig.cameraObject.localPosition(), Vec3(0.5f, 5, -3));
    // The quarter turn maps local (x, y, z) to (z, y, -x), so (0.5, 5, -3) becomes (-3, 5, -0.5)
    // before the follower's position is added.
    EXPECT_VEC3_NEAR(rig.cameraObject.position(), Vec3(10 - 3, 5, 20 - 0.5f));
}

TEST(CameraFollow, TheEndingOffsetTakesEffectInTheSameFrameWhileTheAngleTurnsOverAQuarterSecond) {
    World world;
    CameraRig rig(world);
    rig.follow.endingOffset = Vec3(9, 6, -4);
    rig.follow.endingRotation = Vec3(40, 0, 0);
    rig.leader.setLocalPosition(Vec3(1, 0, 30));
    world.runFrame(kFrameDt);
    // Called during the frame, as the ending line calls it, before the follow step.
    atFrame(world, 2, [&] { rig.call("zoomDownOnEnding"); });
    world.runFrame(kFrameDt);
    EXPECT_VEC3_NEAR(rig.follow.currentOffset(), Vec3(9, 6, -4));
    // y is the leader's 0 + 6 and z its 30 - 4, while the 9 in the ending offset does not reach x.
    EXPECT_VEC3_NEAR(rig.cameraObject.localPosition(), Vec3(0.5f, 6, 26)) << "x stays the camera's own";
    EXPECT_QUAT_SAME_ROTATION(rig.cameraObject.localRotation(), Quat(1, 0, 0, 0));

    stepFrames(world, 14);  // 14/60 s after the call
    const float pitch = rig.cameraObject.localEulerAngles().x;
    EXPECT_GT(pitch, 0.0f);
    EXPECT_LT(pitch, 40.0f - 1e-3f);
    world.runFrame(kFrameDt);  // 0.25 s after it
    EXPECT_QUAT_SAME_ROTATION(rig.cameraObject.localRotation(), vec::fromEuler(Vec3(40, 0, 0)));

    const auto& r = world.calls().records().back();
    EXPECT_EQ(r.call, "rotateLocal");
    EXPECT_EQ(r.target, "Follower/Camera");
    EXPECT_EQ(r.args, Json::parse("[[40, 0, 0], 0.25]"));
}

TEST(CameraFollow, ThePodiumTurnTakesThirtyFiveHundredthsOfASecondAndKeepsTheOffset) {
    World world;
    CameraRig rig(world);
    rig.follow.endingOffset = Vec3(0, 6, -4);
    rig.follow.endingRotation = Vec3(40, 0, 0);
    rig.follow.podiumRotation = Vec3(20, 180, 0);
    world.runFrame(kFrameDt);
    rig.call("zoomDownOnEnding");
    // Twenty frames outlast the quarter-second turn, so the podium turn starts from a camera at
    // rest.
    stepFrames(world, 20);
    const Vec3 placed = rig.cameraObject.localPosition();
    rig.call("onPodiumRotation");
    stepFrames(world, 20);
    EXPECT_FALSE(test::sameRotation("", "", rig.cameraObject.localRotation(), vec::fromEuler(Vec3(20, 180, 0))));
    world.runFrame(kFrameDt);  // 21/60 s = 0.35 s
    EXPECT_QUAT_SAME_ROTATION(rig.cameraObject.localRotation(), vec::fromEuler(Vec3(20, 180, 0)));
    EXPECT_VEC3_NEAR(rig.cameraObject.localPosition(), placed);
}

TEST(CameraFollow, ConfettiOnceShownStays) {
    World world;
    CameraRig rig(world);
    Object& confetti = world.createObject("Confetti", &rig.cameraObject);
    confetti.setActive(false);
    rig.follow.confetti = Ref<Object>(confetti);
    stepFrames(world, 2);
    EXPECT_FALSE(confetti.activeSelf());
    rig.call("showCameraConfetti");
    rig.call("zoomDownOnEnding");
    // Half a second, longer than the ending turn, so the confetti has to outlast the whole of it.
    stepFrames(world, 30);
    EXPECT_TRUE(confetti.activeInHierarchy());
}

TEST(CameraFollow, OverridesAWidthMatchBelowNinetyAndIsSwitchedOffByOneAtNinetyOrMore) {
    // The width match runs in the frame's updates, the zoom after them.
    const struct {
        Vec2 screen;
        float fieldOfView;
    } cases[] = {
        {{1920, 1080}, 66.0f},   // the width match gives about 36; the crowd of 3 wins
        {{1080, 1920}, 91.49f},  // the width match gives about 91.5; the zoom is off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fieldOfView);
        World world;
        world.input().setScreenSize(c.screen);
        CameraRig rig(world, 3);
        rig.follow.zoomPerFame = 2;
        auto& match = rig.cameraObject.addComponent<MatchWidth>();
        match.is3DCamera = true;
        // In landscape the width match's 36 is below 90, so the zoom writes 60 + 3 * 2 = 66 over
        // it in the same frame. In portrait 91.5 is already past the limit and stays.
        stepFrames(world, 3);
        EXPECT_NEAR(rig.camera.fieldOfView, c.fieldOfView, 0.01f);
    }
}

}  // namespace
}  // namespace throng::test
