#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/Frames.h"
#include "support/Recorder.h"

namespace throng::test {
namespace {

TEST(FrameOrder, ConstructedTreeIsSilentUntilFinishedThenDepthFirstParentBeforeChildren) {
    CallLog log;
    World world;
    Object& a = world.constructObject("A", nullptr, nullptr);
    Object& b = world.constructObject("B", nullptr, &a);
    Object& d = world.constructObject("D", nullptr, &b);
    Object& c = world.constructObject("C", nullptr, &a);
    // Components go on in an order unlike the tree's, so the callbacks must
    // follow the tree, not the order of construction.
    c.addComponent<Recorder>(log, "C");
    d.addComponent<Recorder>(log, "D");
    b.addComponent<Recorder>(log, "B");
    a.addComponent<Recorder>(log, "A");
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(a.activeInHierarchy());

    world.finishConstruction(a);

    EXPECT_EQ(
        log, (CallLog{"A:create", "A:enable", "B:create", "B:enable", "D:create", "D:enable", "C:create", "C:enable"}));
    EXPECT_TRUE(d.activeInHierarchy());
}

TEST(FrameOrder, FramesRunStartPhysicsFrameRoutinesAfterThenDestruction) {
    CallLog log;
    World world;
    world.setFixedStep(0.02);
    Recorder& a = world.createObject("A").addComponent<Recorder>(log, "A");
    Object& bObject = world.createObject("B");
    bObject.addComponent<Recorder>(log, "B");
    a.duringStart = [&] { a.startRoutine(a.everyFrame()); };
    a.duringFrame = [&] {
        if (world.frameCount() == 2) world.destroy(bObject);
    };
    EXPECT_EQ(takeLog(log), (CallLog{"A:create", "A:enable", "B:create", "B:enable"}));

    world.runFrame(kFrameDt);
    // No physics step yet: 1/60 s has not reached 0.02 s. The routine's
    // first stretch runs inside startRoutine, so within onStart.
    EXPECT_EQ(takeLog(log), (CallLog{"A:start", "A:routine", "B:start", "A:frame", "B:frame", "A:after", "B:after"}));

    world.runFrame(kFrameDt);
    // B was asked to go during A's onFrame; it still has its own callbacks in
    // this frame and goes at its end.
    EXPECT_EQ(takeLog(log), (CallLog{"A:physics", "B:physics", "A:frame", "B:frame", "A:routine", "A:after", "B:after",
                                     "B:disable", "B:destroy"}));

    world.runFrame(kFrameDt);
    EXPECT_EQ(takeLog(log), (CallLog{"A:physics", "A:frame", "A:routine", "A:after"}));
}

TEST(FrameOrder, ComponentMadeDuringAFrameGetsNoFrameCallbacksUntilItStartsInTheNext) {
    const auto addToHost = [](Object& host, CallLog& log) { host.addComponent<Recorder>(log, "N"); };
    const auto addOnNewObject = [](Object& host, CallLog& log) {
        host.world().createObject("N").addComponent<Recorder>(log, "N");
    };
    struct Case {
        const char* name;
        bool fromStart;  // made in onStart rather than onFrame
        std::function<void(Object& host, CallLog& log)> add;
        CallLog firstFrame;
    };
    const Case cases[] = {
        {"onFrame, on a running object", false, addToHost, {"A:start", "A:frame", "N:create", "N:enable", "A:after"}},
        {"onFrame, on a new object", false, addOnNewObject, {"A:start", "A:frame", "N:create", "N:enable", "A:after"}},
        // Made before this frame's onFrame walk, yet still left out of it.
        {"onStart, on a running object", true, addToHost, {"A:start", "N:create", "N:enable", "A:frame", "A:after"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallLog log;
        World world;
        Recorder& a = world.createObject("A").addComponent<Recorder>(log, "A");
        auto addOnce = [&] {
            if (world.frameCount() == 1) c.add(a.object(), log);
        };
        (c.fromStart ? a.duringStart : a.duringFrame) = addOnce;
        takeLog(log);

        world.runFrame(kFrameDt);
        EXPECT_EQ(takeLog(log), c.firstFrame);

        world.runFrame(kFrameDt);
        EXPECT_EQ(takeLog(log),
                  (CallLog{"N:start", "A:physics", "N:physics", "A:frame", "N:frame", "A:after", "N:after"}));
    }
}

// Counts physics steps frame by frame.
class StepCounter : public Component {
    THRONG_COMPONENT(StepCounter)
public:
    int steps = 0;

protected:
    void onPhysicsStep() override { ++steps; }
};

TEST(FrameOrder, FixedStepsAtSixtyFramesGiveFiveStepsInEverySixFrames) {
    World world;
    world.setFixedStep(0.02);
    StepCounter& counter = world.createObject("Counter").addComponent<StepCounter>();
    std::vector<int> perFrame;
    for (int i = 0; i < 12; ++i) {
        counter.steps = 0;
        world.runFrame(kFrameDt);
        perFrame.push_back(counter.steps);
    }
    EXPECT_EQ(perFrame, (std::vector<int>{0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}));

    // Over a long run the ratio must hold exactly, without drifting a step.
    stepFrames(world, 6000 - 12);
    EXPECT_EQ(world.physicsStepCount(), 5000);
}

TEST(GameTime, FirstFrameTimeIsItsDeltaAndTimeIsTheSumOfFrames) {
    World world;
    EXPECT_EQ(world.time(), 0.0);
    world.runFrame(kFrameDt);
    EXPECT_EQ(world.time(), kFrameDt);
    EXPECT_FLOAT_EQ(world.deltaTime(), static_cast<float>(kFrameDt));
    EXPECT_EQ(world.frameCount(), 1);

    stepFrames(world, 35999);
    EXPECT_EQ(world.frameCount(), 36000);
    // Within a few units in the last place: ten minutes of frames must not
    // gather the rounding of 36000 additions.
    EXPECT_DOUBLE_EQ(world.time(), 600.0);
}

TEST(GameTime, ChangingTheFrameLengthKeepsCountingFromWhereTimeWas) {
    World world;
    stepFrames(world, 30);
    stepFrames(world, 10, 0.05);
    EXPECT_NEAR(world.time(), 1.0, 1e-9);
    EXPECT_FLOAT_EQ(world.deltaTime(), 0.05f);
}

}  // namespace
}  // namespace throng::test

namespace throng::test {
namespace {

// Switching an object off and on again mid-walk (an effect reused at once)
// must not cost it its callbacks for that frame, nor give it two.
TEST(FrameOrder, AComponentToggledDuringAWalkIsVisitedOnceInEachWalk) {
    CallLog log;
    World world;
    world.setFixedStep(0.02);
    Recorder& a = world.createObject("A").addComponent<Recorder>(log, "A");
    Object& bObject = world.createObject("B");
    bObject.addComponent<Recorder>(log, "B");
    Object& cObject = world.createObject("C");
    cObject.addComponent<Recorder>(log, "C");
    world.runFrame(kFrameDt);
    takeLog(log);

    a.duringFrame = [&] {
        bObject.setActive(false);  // not yet visited in this walk
        bObject.setActive(true);
    };
    Recorder& c = *cObject.getComponent<Recorder>();
    c.duringFrame = [&] {
        cObject.setActive(false);  // already visited in this walk
        cObject.setActive(true);
    };
    world.runFrame(kFrameDt);
    EXPECT_EQ(takeLog(log), (CallLog{"A:physics", "B:physics", "C:physics", "A:frame", "B:disable", "B:enable",
                                     "C:frame", "C:disable", "C:enable", "B:frame", "A:after", "B:after", "C:after"}));
}

}  // namespace
}  // namespace throng::test
