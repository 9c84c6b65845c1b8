#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "support/Frames.h"

namespace throng::test {
namespace {

// Marks when it is released, so a test can see a routine's locals go.
struct Guard {
    bool& released;
    ~Guard() { released = true; }
};

class Waiter : public Component {
    THRONG_COMPONENT(Waiter)
public:
    int64_t startedInFrame = -1;
    int64_t resumedInFrame = -1;

    Routine waitThenMark(double seconds) {
        startedInFrame = world().frameCount();
        co_await wait(seconds);
        resumedInFrame = world().frameCount();
    }
    Routine nextFrameThenMark() {
        co_await nextFrame();
        resumedInFrame = world().frameCount();
    }
    // Waits each of `waits` in turn and notes the frame each one ended in.
    std::vector<int64_t> endedInFrame;
    Routine waitInTurn(std::vector<double> waits) {
        for (double seconds : waits) {
            co_await wait(seconds);
            endedInFrame.push_back(world().frameCount());
        }
    }
    // The counters live outside, so they can be read after the component is gone.
    Routine countFrames(int& steps, bool& released) {
        Guard guard{released};
        for (;;) {
            ++steps;
            co_await nextFrame();
        }
    }
};

class RoutineTest : public ::testing::Test {
protected:
    // Declared before the world: a routine still waiting when the world goes
    // is released then, and its guard writes here.
    int steps = 0, otherSteps = 0;
    bool released = false, otherReleased = false;
    World world;
    Object& object = world.createObject("Host");
    Waiter& waiter = object.addComponent<Waiter>();
};

TEST_F(RoutineTest, StartingRunsUpToTheFirstWaitBeforeReturning) {
    waiter.startRoutine(waiter.countFrames(steps, released));
    EXPECT_EQ(steps, 1);
    world.runFrame(kFrameDt);
    EXPECT_EQ(steps, 2);
    world.runFrame(kFrameDt);
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(released);
}

TEST(Routines, ZeroWaitResumesInTheNextFrameEvenWhenStartedInOnFrame) {
    struct Case {
        const char* name;
        int64_t startFrame;
        bool useNextFrame;
    };
    const Case cases[] = {
        {"wait(0) before any frame", 0, false},
        {"nextFrame before any frame", 0, true},
        {"wait(0) from onFrame", 3, false},
        {"nextFrame from onFrame", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Waiter& host = w.createObject("Host").addComponent<Waiter>();
        atFrame(w, c.startFrame,
                [&] { host.startRoutine(c.useNextFrame ? host.nextFrameThenMark() : host.waitThenMark(0)); });
        stepFrames(w, 8);
        EXPECT_EQ(host.resumedInFrame, c.startFrame + 1);
    }
}

TEST(Routines, TimedWaitResumesInTheFirstFrameThatReachesIt) {
    struct Case {
        int64_t startFrame;
        double seconds;
        int64_t resumeFrame;
    };
    // Frame n ends at game time n / 60.
    const Case cases[] = {
        {0, 0.1f, 6},                                   // 0.1f is a hair above 0.1 and must not cost a frame
        {0, 0.1, 6},      {0, 0.11, 7},  {2, 0.05, 5},  // measured from the time of the frame it began in
        {3, 0.001, 4},    {3, 0.5f, 33}, {600, 1.0f, 660},
        {600, 0.3f, 618},  // late in a run, where the sum of frames is large
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "start " << c.startFrame << ", wait " << c.seconds);
        World w;
        Waiter& host = w.createObject("Host").addComponent<Waiter>();
        atFrame(w, c.startFrame, [&] { host.startRoutine(host.waitThenMark(c.seconds)); });
        stepFrames(w, static_cast<int>(c.resumeFrame) - 1);
        EXPECT_EQ(host.startedInFrame, c.startFrame);
        EXPECT_EQ(host.resumedInFrame, -1);
        w.runFrame(kFrameDt);
        EXPECT_EQ(host.resumedInFrame, c.resumeFrame);
    }
}

std::vector<double> repeated(int n, double seconds) {
    return std::vector<double>(static_cast<std::size_t>(n), seconds);
}
std::vector<double> then(std::vector<double> waits, std::initializer_list<double> more) {
    waits.insert(waits.end(), more);
    return waits;
}

// A wait of a sequence counts from when the one before it was due, not from
// the frame that routine resumed in, so frame rounding does not add up; yet
// no wait ends before it is due, and a routine resumes at most once a frame.
TEST(Routines, WaitsInASequenceCountFromWhenTheOneBeforeWasDue) {
    struct Case {
        const char* name;
        int64_t startFrame;
        std::vector<double> waits;
        // Frames in which chosen waits end, by their index in `waits`.
        std::vector<std::pair<std::size_t, int64_t>> ends;
    };
    // Frame n ends at game time n / 60.
    const Case cases[] = {
        // A gain of 20: one runner every 0.025 s, the last at 0.5 s, then 0.6 s.
        {"twenty waits of 0.5f / 20, then 0.6f",
         0,
         then(repeated(20, 0.5f / 20), {0.6f}),
         {{0, 2}, {1, 3}, {2, 5}, {19, 30}, {20, 66}}},
        // Ten bulbs lit, then darkened, over 1.2 s each.
        {"twenty waits of 0.12f", 0, repeated(20, 0.12f), {{0, 8}, {1, 15}, {9, 72}, {19, 144}}},
        {"started in frame 3", 3, repeated(4, 0.025), {{0, 5}, {1, 6}, {3, 9}}},
        // Shorter than a frame: each takes one, and what follows counts from
        // the frame it resumed in.
        {"waits under a frame, then 0.1", 0, then(repeated(5, 0.005), {0.1}), {{0, 1}, {4, 5}, {5, 11}}},
        {"nextFrame twice, then 0.1", 0, {0, 0, 0.1}, {{0, 1}, {1, 2}, {2, 8}}},
        // A lone runner's tower: 0.1 s, 1 s, 1.1 s.
        {"0.1f, 1, 1.1f", 0, {0.1f, 1, 1.1f}, {{0, 6}, {1, 66}, {2, 132}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Waiter& host = w.createObject("Host").addComponent<Waiter>();
        atFrame(w, c.startFrame, [&] { host.startRoutine(host.waitInTurn(c.waits)); });
        stepFrames(w, 200);
        ASSERT_EQ(host.endedInFrame.size(), c.waits.size());
        for (const auto& [index, frame] : c.ends) EXPECT_EQ(host.endedInFrame[index], frame) << "wait " << index;
        for (std::size_t i = 1; i < host.endedInFrame.size(); ++i)
            EXPECT_GT(host.endedInFrame[i], host.endedInFrame[i - 1]) << "two waits ended in one frame";
    }
}

TEST(Routines, EndsForGoodWhenItsObjectGoesAwayOrIsDeactivated) {
    struct Case {
        const char* name;
        std::function<void(World&, Object& host, Object& parent)> end;
        // A deferred destroy leaves the object live for the rest of its frame.
        bool endsAtOnce;
    };
    const Case cases[] = {
        {"destroyed", [](World& w, Object& host, Object&) { w.destroy(host); }, false},
        {"destroyed at once", [](World& w, Object& host, Object&) { w.destroyImmediate(host); }, true},
        {"deactivated and reactivated",
         [](World&, Object& host, Object&) {
             host.setActive(false);
             host.setActive(true);
         },
         true},
        {"parent deactivated and reactivated",
         [](World&, Object&, Object& parent) {
             parent.setActive(false);
             parent.setActive(true);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int steps = 0;
        bool released = false;
        World w;
        Object& parent = w.createObject("Parent");
        Object& host = w.createObject("Host", &parent);
        Waiter& waiter = host.addComponent<Waiter>();
        waiter.startRoutine(waiter.countFrames(steps, released));
        stepFrames(w, 2);
        ASSERT_EQ(steps, 3);

        // From inside a frame, before its routines stage.
        atFrame(w, 3, [&] { c.end(w, host, parent); });
        w.runFrame(kFrameDt);
        EXPECT_TRUE(released);
        if (c.endsAtOnce) {
            EXPECT_EQ(steps, 3) << "a routine due in the frame it ended in must not run";
        }
        const int stepsAtEnd = steps;
        stepFrames(w, 5);
        EXPECT_EQ(steps, stepsAtEnd);
    }
}

TEST_F(RoutineTest, RoutineIsNotStartedOnAnInactiveObject) {
    object.setActive(false);
    waiter.startRoutine(waiter.countFrames(steps, released));
    object.setActive(true);
    stepFrames(world, 3);
    EXPECT_EQ(steps, 0);
}

TEST_F(RoutineTest, StopAllRoutinesEndsOnlyThatComponentsRoutines) {
    Waiter& other = object.addComponent<Waiter>();
    waiter.startRoutine(waiter.countFrames(steps, released));
    other.startRoutine(other.countFrames(otherSteps, otherReleased));
    waiter.stopAllRoutines();
    EXPECT_TRUE(released);
    stepFrames(world, 2);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(otherSteps, 3);
    EXPECT_FALSE(otherReleased);
}

}  // namespace
}  // namespace throng::test
