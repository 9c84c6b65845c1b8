// Editing a track spline: segments added and removed keep the point count
// whole and the curve smooth; an end point takes its handles along, a
// handle keeps its partner opposite; a drag in the view moves a point in
// the track's plane to where the pointer is.

#include <gtest/gtest.h>

#include "editor/SplineEditing.h"
#include "platform/core/World.h"
#include "support/MathMatchers.h"

namespace editor {
namespace {

using throng::Object;
using throng::TrackSpline;

constexpr int kSplineW = 800, kSplineH = 600;

// Whether b - a and c - b point the same way (the tangent at b is continuous).
::testing::AssertionResult straightThrough(Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 u = b - a, v = c - b;
    const float cosine = glm::dot(glm::normalize(u), glm::normalize(v));
    if (cosine > 0.9999f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the tangent turns at " << throng::test::show(b) << " (cosine " << cosine
                                         << ")";
}

class SplineEditingTest : public ::testing::Test {
protected:
    TrackSpline& spline(std::vector<Vec3> points, bool closed = false) {
        Object& o = world.createObject("Track");
        auto& s = o.addComponent<TrackSpline>();
        s.controlPoints = std::move(points);
        s.closed = closed;
        return s;
    }
    throng::World world;
};

const std::vector<Vec3> kTwo = {{0, 0, 0}, {0, 0, 5}, {2, 0, 10}, {5, 0, 12}, {8, 0, 14}, {12, 0, 14}, {15, 0, 15}};

TEST_F(SplineEditingTest, AnAddedSegmentContinuesTheLastOne) {
    TrackSpline& s = spline(kTwo);
    ASSERT_TRUE(SplineEditing::addSegment(s));
    ASSERT_EQ(s.controlPoints.size(), 10u);
    EXPECT_EQ(s.segmentCount(), 3);
    const auto& p = s.controlPoints;
    EXPECT_TRUE(straightThrough(p[5], p[6], p[7]));
    EXPECT_TRUE(straightThrough(p[7], p[8], p[9]));
    // As long as the one before, end point to end point.
    EXPECT_NEAR(glm::length(p[9] - p[6]), glm::length(p[6] - p[3]), 1e-4f);
    for (std::size_t i = 0; i < kTwo.size(); ++i) EXPECT_EQ(p[i], kTwo[i]);
}

TEST_F(SplineEditingTest, ALoopGainsASegmentWithoutChangingShape) {
    const std::vector<Vec3> loop = {{0, 0, 0}, {6, 0, 0}, {10, 0, 4}, {10, 0, 10}, {4, 0, 14}, {-4, 0, 6}};
    TrackSpline& s = spline(loop, true);
    TrackSpline& before = spline(loop, true);
    ASSERT_TRUE(SplineEditing::addSegment(s));
    ASSERT_EQ(s.controlPoints.size(), 9u);
    // The first segment stays; the closing one's halves are the new last two.
    for (double u = 0; u <= 1.0; u += 0.125) {
        EXPECT_VEC3_NEAR(s.localPointAt(u / 3.0), before.localPointAt(u * 0.5));
        EXPECT_VEC3_NEAR(s.localPointAt((1.0 + u) / 3.0), before.localPointAt(0.5 + u * 0.25));
        EXPECT_VEC3_NEAR(s.localPointAt((2.0 + u) / 3.0), before.localPointAt(0.75 + u * 0.25));
    }
}

TEST_F(SplineEditingTest, AddingStartsAnEmptySplineAndRefusesABrokenOne) {
    TrackSpline& empty = spline({});
    ASSERT_TRUE(SplineEditing::addSegment(empty));
    EXPECT_EQ(empty.segmentCount(), 1);
    EXPECT_EQ(empty.controlPoints.size(), 4u);
    const std::vector<Vec3> broken = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    TrackSpline& s = spline(broken);
    EXPECT_FALSE(SplineEditing::addSegment(s));
    EXPECT_EQ(s.controlPoints, broken);
}

TEST_F(SplineEditingTest, RemovingASegmentKeepsTheRestWhole) {
    // Open: the middle one of three goes; the first and last keep their
    // points, the first now running into the last's handles.
    std::vector<Vec3> three = kTwo;
    three.insert(three.end(), {{18, 0, 16}, {20, 0, 20}, {20, 0, 25}});
    TrackSpline& s = spline(three);
    ASSERT_TRUE(SplineEditing::removeSegment(s, 1));
    const std::vector<Vec3> left = {three[0], three[1], three[2], three[3], three[7], three[8], three[9]};
    EXPECT_EQ(s.controlPoints, left);
    EXPECT_FALSE(SplineEditing::removeSegment(s, 2)) << "no such segment";
    ASSERT_TRUE(SplineEditing::removeSegment(s, 1));
    EXPECT_EQ(s.controlPoints.size(), 4u);
    EXPECT_FALSE(SplineEditing::removeSegment(s, 0)) << "the last one stays";
    EXPECT_EQ(s.controlPoints.size(), 4u);

    // Closed: the closing segment goes and the one before closes the loop
    // at point 0.
    const std::vector<Vec3> loop = {{0, 0, 0}, {6, 0, 0}, {10, 0, 4}, {10, 0, 10}, {4, 0, 14}, {-4, 0, 6}};
    TrackSpline& l = spline(loop, true);
    ASSERT_TRUE(SplineEditing::removeSegment(l, 1));
    EXPECT_EQ(l.controlPoints, (std::vector<Vec3>{loop[0], loop[1], loop[2]}));
    EXPECT_FALSE(SplineEditing::removeSegment(l, 0));
}

TEST_F(SplineEditingTest, AnEndPointTakesItsHandlesAlong) {
    TrackSpline& s = spline(kTwo);
    SplineEditing::movePoint(s, 3, Vec3(6, 0, 11));
    const Vec3 delta = Vec3(6, 0, 11) - kTwo[3];
    EXPECT_VEC3_NEAR(s.controlPoints[2], kTwo[2] + delta);
    EXPECT_VEC3_NEAR(s.controlPoints[4], kTwo[4] + delta);
    EXPECT_EQ(s.controlPoints[1], kTwo[1]);
    EXPECT_EQ(s.controlPoints[5], kTwo[5]);
    // Round a loop, point 0's handles are the last point and point 1.
    const std::vector<Vec3> loop = {{0, 0, 0}, {6, 0, 0}, {10, 0, 4}, {10, 0, 10}, {4, 0, 14}, {-4, 0, 6}};
    TrackSpline& l = spline(loop, true);
    SplineEditing::movePoint(l, 0, Vec3(1, 0, -1));
    EXPECT_VEC3_NEAR(l.controlPoints[1], loop[1] + Vec3(1, 0, -1));
    EXPECT_VEC3_NEAR(l.controlPoints[5], loop[5] + Vec3(1, 0, -1));
}

TEST_F(SplineEditingTest, AHandleKeepsItsPartnerOpposite) {
    TrackSpline& s = spline(kTwo);
    const float partner = glm::length(kTwo[4] - kTwo[3]);
    SplineEditing::movePoint(s, 2, Vec3(0, 0, 12));
    const auto& p = s.controlPoints;
    EXPECT_EQ(p[2], Vec3(0, 0, 12));
    EXPECT_TRUE(straightThrough(p[2], p[3], p[4]));
    EXPECT_NEAR(glm::length(p[4] - p[3]), partner, 1e-4f);
    // The first handle of an open spline has no partner.
    SplineEditing::movePoint(s, 1, Vec3(-3, 0, 4));
    EXPECT_EQ(p[0], kTwo[0]);
    EXPECT_EQ(p[1], Vec3(-3, 0, 4));
}

TEST_F(SplineEditingTest, ADragMovesThePointInTheTracksPlaneUnderThePointer) {
    TrackSpline& s = spline(kTwo);
    Object& o = s.object();
    o.setLocalPosition({0, 2, 0});
    o.setLocalEulerAngles({0, 30, 0});
    s.controlPoints[3].y = 1;
    OrbitCamera cam;
    cam.target = o.transformPoint(s.controlPoints[3]);
    cam.pitch = 50;
    cam.yaw = 20;
    cam.distance = 25;
    const Vec3 at = cam.toScreen(cam.target, kSplineW, kSplineH);
    ASSERT_EQ(SplineEditing::hitPoint(s, cam, at.x + 3, at.y - 2, kSplineW, kSplineH), 3);
    EXPECT_EQ(SplineEditing::hitPoint(s, cam, at.x + 40, at.y, kSplineW, kSplineH), -1);

    SplineEditing edit;
    ASSERT_TRUE(edit.begin(s, 3, cam, at.x, at.y, kSplineW, kSplineH));
    const Vec3 handleBefore = s.controlPoints[2];
    ASSERT_TRUE(edit.drag(s, cam, at.x + 60, at.y + 30, kSplineW, kSplineH));
    const Vec3 moved = s.controlPoints[3];
    EXPECT_FLOAT_EQ(moved.y, 1) << "the height in the track's frame is kept";
    const Vec3 shown = cam.toScreen(o.transformPoint(moved), kSplineW, kSplineH);
    EXPECT_NEAR(shown.x, at.x + 60, 0.05f);
    EXPECT_NEAR(shown.y, at.y + 30, 0.05f);
    EXPECT_VEC3_NEAR(s.controlPoints[2] - handleBefore, moved - kTwo[3] - Vec3(0, 1, 0));
}

}  // namespace
}  // namespace editor
