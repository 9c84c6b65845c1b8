#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace throng::test {
namespace {

// A point ahead of the camera and above its axis is drawn above the middle of
// the screen and nearer the middle the wider the view, whatever angle game
// code has set: past 180 degrees the angle is held at the widest view.
TEST(CameraTest, AViewWiderThanAHalfTurnIsHeldAtTheWidestAndStaysUpright) {
    World world;
    world.input().setScreenSize({500.0f, 1000.0f});
    Camera& camera = world.createObject("Camera").addComponent<Camera>();
    const Vec3 ahead(0.0f, 1.0f, 10.0f);

    struct Case {
        float fov;
        float expectedFrom;  // the angle the projection must match
    };
    const Case cases[] = {{60.0f, 60.0f}, {179.0f, 179.0f}, {180.0f, 179.0f}, {460.0f, 179.0f}, {2060.0f, 179.0f}};
    float previous = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fov);
        camera.fieldOfView = c.fov;
        const float y = camera.worldToViewportPoint(ahead).y;
        EXPECT_GT(y, 0.5f);
        EXPECT_LE(y, previous);
        previous = y;
        camera.fieldOfView = c.expectedFrom;
        EXPECT_FLOAT_EQ(camera.worldToViewportPoint(ahead).y, y);
    }
}

}  // namespace
}  // namespace throng::test
