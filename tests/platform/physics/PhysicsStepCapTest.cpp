// How many fixed physics steps one frame takes: all of them up to the
// longest frame step the game allows, and no more however long the frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "support/CapturedLog.h"

namespace throng::test {
namespace {

TEST(PhysicsStepCap, EveryFrameUpToOneSecondGetsAllItsStepsAndALongerOneTheCap) {
    const struct {
        const char* name;
        std::vector<double> frames;
        int64_t steps;  // after all the frames
        bool dropped;   // whether a frame had time left that physics dropped
    } cases[] = {
        // 5/60 s leaves a third of a step, which the 1 s frame finishes: 4 + 50.
        {"a 1 s frame after five 1/60 s frames", {1 / 60.0, 1 / 60.0, 1 / 60.0, 1 / 60.0, 1 / 60.0, 1.0}, 54, false},
        {"two 1 s frames", {1.0, 1.0}, 100, false},
        // The cap: 1 s of steps and one more; then the next step waits a
        // whole step again, as no time is carried over.
        {"a 100 s frame", {100.0}, 51, true},
        {"a 100 s frame, then a step's length", {100.0, 0.02}, 52, true},
        {"a frame beyond a float", {1e300, 0.02}, 52, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        World world;
        for (double dt : c.frames) world.runFrame(dt);
        EXPECT_EQ(world.physicsStepCount(), c.steps);
        const auto warnings = log.warnings();
        ASSERT_EQ(warnings.size(), c.dropped ? 1u : 0u);
        if (c.dropped) {
            EXPECT_NE(warnings[0].find("drops"), std::string::npos) << warnings[0];
        }
    }
}

TEST(PhysicsStepCap, TheDroppedTimeIsToldOncePerWorld) {
    CapturedLog log;
    World first, second;
    for (int i = 0; i < 3; ++i) first.runFrame(10.0);
    second.runFrame(10.0);
    EXPECT_EQ(first.physicsStepCount(), 3 * 51);
    EXPECT_EQ(log.warnings().size(), 2u);
}

}  // namespace
}  // namespace throng::test
