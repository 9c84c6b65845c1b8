/*
 * Checks that the width match turns a wanted horizontal view into the camera's vertical one, by
 * setting a screen size, running a frame and reading the camera. The vertical angle is 2 *
 * atan(tan(horizontal / 2) * height / width). For 60 degrees on 1080 x 1920 that is 2 * atan(0.577
 * * 1.778), about 91.49.
 */
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "run/MatchWidth.h"
#include "support/Frames.h"

namespace throng::test {
namespace {

TEST(MatchWidth, KeepsTheHorizontalViewOnAnyScreenShapeOnlyForA3DCamera) {
    const struct {
        const char* name;
        Vec2 screen;
        bool is3D;
        float horizontal;
        float vertical;
    } cases[] = {
        {"portrait phone", {1080, 1920}, true, 60, 91.49f},
        {"landscape", {1920, 1080}, true, 60, 35.98f},
        {"square", {1000, 1000}, true, 75, 75.0f},
        {"not a 3D camera", {1080, 1920}, false, 60, 50.0f},  // left as it was
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.input().setScreenSize(c.screen);
        Object& o = world.createObject("Camera");
        auto& camera = o.addComponent<Camera>();
        // None of the computed angles above is 50, so the case that must leave the camera alone
        // can be told apart.
        camera.fieldOfView = 50;
        auto& match = o.addComponent<MatchWidth>();
        match.is3DCamera = c.is3D;
        match.horizontalFoV = c.horizontal;
        world.runFrame(kFrameDt);
        EXPECT_NEAR(camera.fieldOfView, c.vertical, 0.01f);
    }
}

TEST(MatchWidth, FollowsTheScreenWhenItTurns) {
    World world;
    Object& o = world.createObject("Camera");
    auto& camera = o.addComponent<Camera>();
    o.addComponent<MatchWidth>().is3DCamera = true;
    world.input().setScreenSize(Vec2(1080, 1920));
    world.runFrame(kFrameDt);
    EXPECT_NEAR(camera.fieldOfView, 91.49f, 0.01f);
    world.input().setScreenSize(Vec2(1920, 1080));
    // Nothing is rebuilt between the two sizes, so an angle worked out only once would still read
    // 91.49 here.
    world.runFrame(kFrameDt);
    EXPECT_NEAR(camera.fieldOfView, 35.98f, 0.01f);
}

}  // namespace
}  // namespace throng::test
