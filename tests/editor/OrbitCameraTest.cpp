// The editor's orbiting camera: its rays and screen points agree with its
// matrices, and each control keeps what it promises (a pan keeps the point
// under the pointer, a zoom never reaches the target, framing fits).

#include <gtest/gtest.h>

#include "editor/OrbitCamera.h"
#include "support/MathMatchers.h"

namespace editor {
namespace {

using throng::test::show;

constexpr int kW = 800, kH = 600;

// The target lies off the origin, so maths that forgot to add it would not pass by luck. The
// distance of 12 is what the orbit and zoom tests compare against.
OrbitCamera camera(float yaw, float pitch) {
    OrbitCamera c;
    c.target = Vec3(3, 1, -2);
    c.yaw = yaw;
    c.pitch = pitch;
    c.distance = 12;
    return c;
}

// The screen point of a world point through the camera's own matrices.
Vec2 throughMatrices(const OrbitCamera& c, Vec3 p) {
    const Vec4 clip = c.projection(kW, kH) * c.view() * Vec4(p, 1);
    // Dividing by w gives -1 to 1 across the view. The y is flipped because pixels count
    // downwards: 0.5 in clip terms becomes (0.5 - 0.25) * 600 = 150, in the upper half.
    return Vec2((clip.x / clip.w * 0.5f + 0.5f) * kW, (0.5f - clip.y / clip.w * 0.5f) * kH);
}

TEST(OrbitCamera, RaysAndScreenPointsAgreeWithTheMatrices) {
    for (const auto& [yaw, pitch] : {std::pair{0.0f, 30.0f}, {135.0f, -20.0f}, {-60.0f, 80.0f}}) {
        const OrbitCamera c = camera(yaw, pitch);
        EXPECT_VEC3_NEAR(c.eye() + c.forward() * c.distance, c.target);
        for (const Vec2 px : {Vec2(400, 300), Vec2(10, 20), Vec2(790, 590), Vec2(600, 100)}) {
            const Ray r = c.ray(px.x, px.y, kW, kH);
            EXPECT_VEC3_NEAR(r.origin, c.eye());
            // Any point along the ray must land back on the pixel it was cast through; 7.5 is just
            // one such distance.
            const Vec3 p = r.at(7.5f);
            const Vec2 back = throughMatrices(c, p);
            EXPECT_NEAR(back.x, px.x, 0.05f) << "yaw " << yaw << " pitch " << pitch;
            EXPECT_NEAR(back.y, px.y, 0.05f);
            const Vec3 s = c.toScreen(p, kW, kH);
            EXPECT_NEAR(s.x, px.x, 0.05f);
            EXPECT_NEAR(s.y, px.y, 0.05f);
            EXPECT_GT(s.z, 0.0f);
        }
    }
}

TEST(OrbitCamera, TheWorldReadsAsTheGameShowsIt) {
    // Looking down +z from behind, as the game's cameras do: +x on the
    // right, +y up the screen.
    const OrbitCamera c = camera(0, 0);
    const Vec3 centre = c.toScreen(c.target, kW, kH);
    EXPECT_NEAR(centre.x, 400, 1e-3f);
    EXPECT_NEAR(centre.y, 300, 1e-3f);
    // A whole pixel of margin, so that rounding about the centre cannot pass for a direction.
    EXPECT_GT(c.toScreen(c.target + Vec3(1, 0, 0), kW, kH).x, 401);
    EXPECT_LT(c.toScreen(c.target + Vec3(0, 1, 0), kW, kH).y, 299);
    // The eye is 12 behind the target, so a point 20 behind the target is 8 behind the eye, and
    // its depth comes out negative.
    EXPECT_LT(c.toScreen(c.target - Vec3(0, 0, 20), kW, kH).z, 0) << "a point behind the eye";
    // A positive pitch looks down.
    EXPECT_LT(camera(0, 30).forward().y, 0);
}

TEST(OrbitCamera, OrbitTurnsRoundTheTargetAndStopsShortOfStraightDown) {
    OrbitCamera c = camera(0, 30);
    const Vec3 target = c.target;
    c.orbit(100, 0);
    EXPECT_NEAR(c.yaw, 100 * OrbitCamera::kOrbitRate, 1e-4f);
    c.orbit(0, 10000);
    EXPECT_NEAR(c.pitch, 89, 1e-4f);
    // Starting from the stop at 89, this has to cross all 178 degrees to reach the other one.
    c.orbit(0, -20000);
    EXPECT_NEAR(c.pitch, -89, 1e-4f);
    EXPECT_VEC3_NEAR(c.target, target);
    EXPECT_NEAR(glm::length(c.eye() - c.target), 12, 1e-3f);
}

TEST(OrbitCamera, PanKeepsTheTargetUnderThePointer) {
    for (const auto& [yaw, pitch] : {std::pair{0.0f, 30.0f}, {200.0f, 60.0f}}) {
        OrbitCamera c = camera(yaw, pitch);
        // A copy, because pan moves c.target itself; the old place is what must follow the
        // pointer, to (437, 279).
        const Vec3 grabbed = c.target;
        c.pan(37, -21, kH);
        const Vec3 s = c.toScreen(grabbed, kW, kH);
        EXPECT_NEAR(s.x, 400 + 37, 0.05f) << show(c.target);
        EXPECT_NEAR(s.y, 300 - 21, 0.05f);
    }
}

TEST(OrbitCamera, ZoomNearsTheTargetWithoutReachingIt) {
    OrbitCamera c = camera(0, 30);
    c.zoom(1);
    EXPECT_LT(c.distance, 12);
    const float in = c.distance;
    c.zoom(-2);
    EXPECT_GT(c.distance, in);
    c.zoom(1000);
    EXPECT_GT(c.distance, 0);
    // The eye must still be on the near side: had it passed through the target, the target would
    // lie behind it and the product would be negative.
    EXPECT_GT(glm::dot(c.target - c.eye(), c.forward()), 0);
}

TEST(OrbitCamera, FramingFitsTheBoxInTheView) {
    // The second view is three times as tall as wide, so a distance chosen from the height alone
    // would cut the box off at the sides.
    for (const auto& [w, h] : {std::pair{800, 600}, {300, 900}}) {
        OrbitCamera c = camera(40, 35);
        Bounds b;
        b.add(Vec3(-20, 0, 5));
        b.add(Vec3(10, 6, 90));
        c.frame(b, static_cast<float>(w) / static_cast<float>(h));
        EXPECT_VEC3_NEAR(c.target, b.centre());
        for (const Vec3& corner : b.corners()) {
            const Vec3 s = c.toScreen(corner, w, h);
            // A corner closer than the near plane would be clipped even if its x and y fell inside
            // the window.
            EXPECT_GT(s.z, c.nearClip);
            EXPECT_GE(s.x, 0);
            EXPECT_LE(s.x, static_cast<float>(w));
            EXPECT_GE(s.y, 0);
            EXPECT_LE(s.y, static_cast<float>(h));
        }
    }
}

}  // namespace
}  // namespace editor
