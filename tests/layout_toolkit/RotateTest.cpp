/*
 * Spins an object for a number of frames and checks its axes, first upright and then lying on its
 * side, to show that the turn is about its own up axis.
 */
#include <gtest/gtest.h>

#include "layout_toolkit/Rotate.h"
#include "platform/core/World.h"
#include "support/Frames.h"
#include "support/MathMatchers.h"

namespace throng::test {
namespace {

TEST(Spinner, TurnsAboutItsOwnUpAxisBySpeedTimesTheFrame) {
    const struct {
        float speed;
        Vec3 forwardAfterASecond;
    } cases[] = {{90, {1, 0, 0}}, {-90, {-1, 0, 0}}, {0, {0, 0, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        World world;
        Object& saw = world.createObject("Saw");
        saw.addComponent<Rotate>().Speed = c.speed;
        stepFrames(world, 60);  // one second of play
        EXPECT_VEC3_NEAR(saw.forward(), c.forwardAfterASecond);
    }
}

TEST(Spinner, TheAxisIsTheObjectsOwnNotTheWorlds) {
    World world;
    Object& saw = world.createObject("Saw");
    saw.setLocalEulerAngles(Vec3(0, 0, 90));  // on its side: its up is the world's -x
    saw.addComponent<Rotate>();
    const Vec3 up = saw.up();
    stepFrames(world, 30);
    EXPECT_VEC3_NEAR(saw.up(), up);
    // Thirty frames are half a second, so 45 degrees matches a default speed of 90 per second. The
    // spin stands to the right of the tilt, which applies it in the object's own frame.
    EXPECT_VEC3_NEAR(saw.forward(), vec::fromEuler(Vec3(0, 0, 90)) * vec::fromEuler(Vec3(0, 45, 0)) * Vec3(0, 0, 1));
}

}  // namespace
}  // namespace throng::test
