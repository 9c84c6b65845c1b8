/*
 * Checks TrackSpline, a chain of cubic Bezier curves, against points worked out independently
 * here. A test sets the control points and the closed flag on a component, asks for samples, and
 * compares them with segmentPoint, which picks the four control points of one segment and
 * evaluates them with bezier. The sampling cases use untransformed objects, so world and local
 * points agree there; a separate test covers the transform.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/World.h"
#include "platform/spline/TrackSpline.h"
#include "support/MathMatchers.h"

namespace throng::test {
namespace {

// De Casteljau, so the expected points come from another route than the
// spline's own polynomial.
Vec3 bezier(Vec3 a, Vec3 b, Vec3 c, Vec3 d, double u) {
    const float f = static_cast<float>(u);
    // Three rounds of linear blending, four points to three to two to one, all at the same f.
    const Vec3 ab = glm::mix(a, b, f), bc = glm::mix(b, c, f), cd = glm::mix(c, d, f);
    const Vec3 abc = glm::mix(ab, bc, f), bcd = glm::mix(bc, cd, f);
    return glm::mix(abc, bcd, f);
}

// Segment `seg` of a spline: its control points 3seg..3seg+3, the last one
// wrapping to point 0 on a closed loop.
Vec3 segmentPoint(const std::vector<Vec3>& p, int seg, double u) {
    // Neighbouring segments share an end point, so each starts three points after the last.
    // Segment 1 of seven open points uses 3, 4, 5 and 6; on a loop of six points it uses 3, 4, 5
    // and, as 6 % 6 is 0, point 0.
    const std::size_t i = static_cast<std::size_t>(seg) * 3;
    return bezier(p[i], p[i + 1], p[i + 2], p[(i + 3) % p.size()], u);
}

// Segments of very different lengths, so a parameter that followed arc
// length instead of giving each segment an equal share would show.
const std::vector<Vec3> kOneSegment = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, -2}};
const std::vector<Vec3> kTwoSegments = {{0, 0, 0}, {0.2f, 0, 0.3f}, {0.5f, 0.1f, 0.4f}, {0.6f, 0, 0.6f},
                                        {5, 1, 8}, {12, -2, 9},     {14, 0, 20}};
const std::vector<Vec3> kThreeSegments = {{0, 0, 0},  {1, 0, 1}, {2, 0, 1},   {3, 0, 0},   {4, 1, -1},
                                          {5, 1, -1}, {6, 0, 0}, {20, 0, 10}, {30, 5, 10}, {40, 0, 0}};
const std::vector<Vec3> kClosedOne = {{0, 0, 0}, {4, 0, 4}, {-4, 0, 4}};
const std::vector<Vec3> kClosedTwo = {{0, 0, 0}, {2, 0, 1}, {4, 0, 1}, {6, 0, 0}, {4, 0, -3}, {1, 0, -3}};

struct At {
    int segment;
    double u;
};

// On an open spline sample i sits at i / (n - 1) of the whole, and that share times the segment
// count gives the segment and its u. With two segments and n = 5, sample 1 is 0.25 * 2 = 0.5, so
// segment 0 at u 0.5, and sample 2 is exactly 1, so segment 1 at u 0. The last sample is the end
// of the last segment, u 1, not the start of one beyond it.
TEST(TrackSpline, SamplesAreTheBezierPointsAtEvenParameterSteps) {
    const struct {
        const char* name;
        const std::vector<Vec3>& points;
        bool closed;
        int n;
        std::vector<At> expected;
    } cases[] = {
        {"one segment, n = N", kOneSegment, false, 4, {{0, 0}, {0, 1.0 / 3}, {0, 2.0 / 3}, {0, 1}}},
        {"one segment, n = 3", kOneSegment, false, 3, {{0, 0}, {0, 0.5}, {0, 1}}},
        {"two segments, n = N",
         kTwoSegments,
         false,
         7,
         {{0, 0}, {0, 1.0 / 3}, {0, 2.0 / 3}, {1, 0}, {1, 1.0 / 3}, {1, 2.0 / 3}, {1, 1}}},
        {"two segments, n = 5", kTwoSegments, false, 5, {{0, 0}, {0, 0.5}, {1, 0}, {1, 0.5}, {1, 1}}},
        {"three segments, n = N",
         kThreeSegments,
         false,
         10,
         {{0, 0},
          {0, 1.0 / 3},
          {0, 2.0 / 3},
          {1, 0},
          {1, 1.0 / 3},
          {1, 2.0 / 3},
          {2, 0},
          {2, 1.0 / 3},
          {2, 2.0 / 3},
          {2, 1}}},
        // A loop divides by n, so its samples stop short of the start again.
        {"closed loop of one segment", kClosedOne, true, 3, {{0, 0}, {0, 1.0 / 3}, {0, 2.0 / 3}}},
        {"closed loop of two segments, n = N",
         kClosedTwo,
         true,
         6,
         {{0, 0}, {0, 1.0 / 3}, {0, 2.0 / 3}, {1, 0}, {1, 1.0 / 3}, {1, 2.0 / 3}}},
        {"closed loop of two segments, n = 3", kClosedTwo, true, 3, {{0, 0}, {0, 2.0 / 3}, {1, 1.0 / 3}}},
    };
    World world;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& spline = world.createObject("Track").addComponent<TrackSpline>();
        spline.controlPoints = c.points;
        spline.closed = c.closed;

        const std::vector<Vec3> samples = spline.samplePath(c.n);

        // A wrong count ends the test here, since the loop indexes expected by the sample's
        // position.
        ASSERT_EQ(samples.size(), c.expected.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            SCOPED_TRACE("sample " + std::to_string(i));
            EXPECT_VEC3_NEAR(samples[i], segmentPoint(c.points, c.expected[i].segment, c.expected[i].u));
        }
    }
}

TEST(TrackSpline, ClosedLoopEndsWhereItStarted) {
    World world;
    auto& spline = world.createObject("Track").addComponent<TrackSpline>();
    spline.controlPoints = kClosedTwo;
    spline.closed = true;

    // Parameter 1 is the end of the last segment, whose fourth control point wraps round to point
    // 0.
    EXPECT_VEC3_NEAR(spline.pointAt(1.0), kClosedTwo[0]);
}

TEST(TrackSpline, SamplesGoThroughTheWholeTransformOfTheTrack) {
    World world;
    Object& level = world.createObject("Level");
    level.setLocalPosition({10, 0, 0});
    Object& track = world.createObject("Track", &level);
    track.setLocalPosition({1, 2, 3});
    track.setLocalEulerAngles({0, 90, 0});
    // The scale differs between x and z, so scaling after the turn instead of before it would give
    // other points.
    track.setLocalScale({2, 1, 3});
    auto& spline = track.addComponent<TrackSpline>();
    spline.controlPoints = kOneSegment;

    // Scale, then a quarter turn about y ((x, y, z) -> (z, y, -x)), then the
    // offsets of the track and of its parent.
    auto toWorld = [](Vec3 p) {
        const Vec3 s(p.x * 2, p.y * 1, p.z * 3);
        // The last control point (4, 0, -2) scales to (8, 0, -6), turns to (-6, 0, -8) and ends at
        // (5, 2, -5) once both offsets are added.
        return Vec3(s.z, s.y, -s.x) + Vec3(1, 2, 3) + Vec3(10, 0, 0);
    };
    const std::vector<Vec3> samples = spline.samplePath(4);
    ASSERT_EQ(samples.size(), 4u);
    const double us[] = {0, 1.0 / 3, 2.0 / 3, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("sample " + std::to_string(i));
        EXPECT_VEC3_NEAR(samples[i], toWorld(segmentPoint(kOneSegment, 0, us[i])));
    }
}

TEST(TrackSpline, GivesNothingForNoCountOrNoPoints) {
    const struct {
        const char* name;
        std::vector<Vec3> points;
        int n;
    } cases[] = {
        {"count 0", kOneSegment, 0},
        {"negative count", kOneSegment, -3},
        {"no control points", {}, 4},
    };
    World world;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& spline = world.createObject("Track").addComponent<TrackSpline>();
        spline.controlPoints = c.points;
        // A count of zero or less, or an empty point list, must give an empty result and not an
        // error.
        EXPECT_TRUE(spline.samplePath(c.n).empty());
    }
}

}  // namespace
}  // namespace throng::test
