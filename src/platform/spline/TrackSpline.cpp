/*
 * Evaluates a chain of cubic Bezier segments over the control points. localPointAt picks the
 * segment and does the arithmetic in local space; pointAt takes that result through the object's
 * transform, and both samplePath and the gizmo drawing go through pointAt. Nothing is cached, so a
 * change to the points or to closed shows in the next call. onCreate only warns about a bad count
 * and changes nothing.
 */
#include "platform/spline/TrackSpline.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/debug/Gizmos.h"

namespace throng {

int TrackSpline::segmentCount() const {
    const int n = controlPointCount();
    // Integer division drops leftover points: 9 open points give (9 - 1) / 3 = 2 segments, which
    // use points 0 to 6.
    return closed ? n / 3 : (n >= 4 ? (n - 1) / 3 : 0);
}

Vec3 TrackSpline::localPointAt(double t) const {
    if (controlPoints.empty()) return Vec3(0.0f);
    const int s = segmentCount();
    // Too few points for one segment: the whole curve collapses to the first point.
    if (s == 0) return controlPoints.front();
    int seg;
    double u;
    if (t >= 1.0) {
        seg = s - 1;
        u = 1.0;
    } else {
        if (t < 0.0) t = 0.0;
        // With 4 segments, t = 0.6 gives x = 2.4: segment 2, starting at point 6, with u = 0.4.
        double x = t * s;
        seg = static_cast<int>(std::floor(x));
        if (seg >= s) seg = s - 1;
        u = x - seg;
    }
    const std::size_t n = controlPoints.size();
    const std::size_t i = static_cast<std::size_t>(seg) * 3;
    const glm::dvec3 p0 = controlPoints[i], p1 = controlPoints[i + 1], p2 = controlPoints[i + 2];
    const glm::dvec3 p3 = controlPoints[(i + 3) % n];  // a closed loop's last segment ends at point 0
    const double v = 1.0 - u;
    return Vec3(v * v * v * p0 + 3.0 * v * v * u * p1 + 3.0 * v * u * u * p2 + u * u * u * p3);
}

Vec3 TrackSpline::pointAt(double t) const { return object().transformPoint(localPointAt(t)); }

std::vector<Vec3> TrackSpline::samplePath(int n) const {
    std::vector<Vec3> out;
    if (n < 1 || controlPoints.empty()) return out;
    out.reserve(static_cast<std::size_t>(n));
    // A closed path leaves out t = 1, which would repeat its start: n = 4 samples 0, 0.25, 0.5 and
    // 0.75.
    const double divisor = closed ? n : n - 1;
    for (int i = 0; i < n; ++i) out.push_back(pointAt(divisor > 0 ? i / divisor : 0.0));
    return out;
}

void TrackSpline::onCreate() {
    const int n = controlPointCount();
    const bool wellFormed = n == 0 || (closed ? n % 3 == 0 && n >= 3 : n >= 4 && (n - 1) % 3 == 0);
    if (!wellFormed)
        log().warn(
            "{}: TrackSpline has {} control points; an open spline needs 3 per segment plus 1, a closed "
            "one 3 per segment; the points beyond the last whole segment are ignored",
            world().pathOf(object()), n);
}

void TrackSpline::onDrawGizmos(Gizmos& g) {
    g.color = Color{1, 0.8f, 0.2f, 1};
    const int steps = std::max(1, segmentCount()) * 16;
    Vec3 prev = pointAt(0.0);
    for (int i = 1; i <= steps; ++i) {
        Vec3 p = pointAt(static_cast<double>(i) / steps);
        g.line(prev, p);
        prev = p;
    }
}

}  // namespace throng
