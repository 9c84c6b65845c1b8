/*
 * Checks which touch starts the run, by feeding pointer events to a world frame by frame and then
 * looking at the start panel, the leader and its animation requests. makeStartScreen installs a
 * hit test for the interface; a press inside it is refused, and one outside starts the run in the
 * same frame. Events have to be queued with finger.next before the frame that should see them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "run/StartTheGame.h"
#include "support/FingerInput.h"
#include "support/Frames.h"
#include "support/LeaderRig.h"

namespace throng::test {
namespace {

// The start panel's buttons fill the left strip of the screen.
constexpr float kInterfaceRight = 200;
constexpr float kOverInterface = 100;
constexpr float kOutside = 600;

struct StartScreen {
    Object& panel;
    StartTheGame& start;
};

StartScreen makeStartScreen(World& world) {
    // The comparison is strict, so a point at exactly 200 is already outside.
    world.input().setHitTest([](Vec2 p) { return p.x < kInterfaceRight; });
    Object& canvas = world.createObject("Canvas");
    Object& panel = world.createObject("StartPanel", &canvas);
    auto& start = canvas.addComponent<StartTheGame>();
    start.startingPanel = &panel;
    return {panel, start};
}

void expectStarted(const StartScreen& screen, const LeaderRig& rig, World& world) {
    EXPECT_TRUE(screen.start.started());
    EXPECT_FALSE(screen.panel.activeSelf());
    EXPECT_TRUE(rig.movement.isMoving());
    EXPECT_TRUE(rig.follower.isMoving());
    EXPECT_EQ(rig.animator.state(), "Walking");
    // The whole list is compared, so a repeated request would show even where the animator's state
    // reads the same.
    EXPECT_EQ(animationRequests(world, rig.leader), std::vector<std::string>{"Walking"});
}

void expectWaiting(const StartScreen& screen, const LeaderRig& rig) {
    EXPECT_FALSE(screen.start.started());
    EXPECT_TRUE(screen.panel.activeSelf());
    EXPECT_FALSE(rig.movement.isMoving());
    EXPECT_FALSE(rig.follower.isMoving());
}

// The first touch begins on a button and is then dragged outside, so what counts is where a touch
// began, not where it is now.
TEST(FirstTouch, OnlyATouchBeginningOutsideTheInterfaceStartsTheRunAndOnlyOnce) {
    const struct {
        const char* name;
        std::vector<InputEvents::Pointer> events;
        bool started;
    } frames[] = {
        {"a touch begins on a button", {press(kOverInterface)}, false},
        {"it drags off the interface", {moveTo(kOutside)}, false},
        {"it rests off the interface", {}, false},
        {"it lifts", {release(kOutside)}, false},
        {"a touch begins outside", {press(kOutside)}, true},
    };
    World world;
    FingerInput finger;
    world.setInputSource(&finger);
    LeaderRig rig = makeLeaderRig(world);
    StartScreen screen = makeStartScreen(world);
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        finger.next(f.events);
        world.runFrame(kFrameDt);
        if (f.started)
            expectStarted(screen, rig, world);
        else
            expectWaiting(screen, rig);
    }

    // The level's later touches do not start it again.
    rig.movement.stopMoving();
    // The finger is still down from the last frame above and has to lift before a new touch can
    // begin. With the leader stopped by hand, a second start would show as movement.
    finger.next({release(kOutside)});
    world.runFrame(kFrameDt);
    finger.next({press(kOutside)});
    world.runFrame(kFrameDt);
    EXPECT_FALSE(rig.movement.isMoving());
    EXPECT_EQ(animationRequests(world, rig.leader), std::vector<std::string>{"Walking"});
}

TEST(FirstTouch, WithoutALeaderTheTouchIsNotSpentAndALaterOneStarts) {
    World world;
    FingerInput finger;
    world.setInputSource(&finger);
    StartScreen screen = makeStartScreen(world);
    // Fatal, because with a leader present the first press would start the run and the rest would
    // prove nothing.
    ASSERT_FALSE(PlayerMovement::instance(world));

    finger.next({press(kOutside)});
    world.runFrame(kFrameDt);
    EXPECT_FALSE(screen.start.started());
    EXPECT_TRUE(screen.panel.activeSelf());
    finger.next({release(kOutside)});
    world.runFrame(kFrameDt);

    // The leader arrives after frames have already run, so looking for one only at start-up would
    // miss it.
    LeaderRig rig = makeLeaderRig(world);
    finger.next({press(kOutside)});
    world.runFrame(kFrameDt);
    expectStarted(screen, rig, world);
}

TEST(FirstTouch, InTheDesktopEditorAMousePressOverTheInterfaceDoesNotStart) {
    World world;
    world.app().platform = Platform::OSXEditor;
    FingerInput finger;
    world.setInputSource(&finger);
    LeaderRig rig = makeLeaderRig(world);
    StartScreen screen = makeStartScreen(world);

    finger.next({press(kOverInterface)});
    world.runFrame(kFrameDt);
    expectWaiting(screen, rig);
    // Lifting over the interface must not start the run either, and it makes the next press a new
    // one.
    finger.next({release(kOverInterface)});
    world.runFrame(kFrameDt);
    expectWaiting(screen, rig);

    finger.next({press(kOutside)});
    world.runFrame(kFrameDt);
    expectStarted(screen, rig, world);
}

}  // namespace
}  // namespace throng::test
