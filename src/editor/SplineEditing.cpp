/*
 * Picks, draws and edits the control points of a TrackSpline. The static functions work on the
 * point list alone and rely on its layout, in which each index divisible by 3 is an end point and
 * the two after it are handles. A drag is the stateful part: begin stores the point's index, its
 * local height and the grab offset, then targetFor and drag turn later pointer positions into
 * local points through localUnder. drag hands the result to movePoint, which keeps the
 * neighbouring handles in step.
 */
#include "editor/SplineEditing.h"

#include <limits>

#include "editor/EditorGizmos.h"

namespace editor {

using throng::Color;
using throng::TrackSpline;

namespace {

constexpr Color kAnchor{1.0f, 1.0f, 1.0f, 1};
constexpr Color kHandle{0.75f, 0.85f, 1.0f, 1};
constexpr Color kTangent{0.75f, 0.85f, 1.0f, 0.6f};
constexpr Color kHotPoint{1.0f, 0.9f, 0.15f, 1};
// The plane is unusable nearer edge-on than this.
constexpr float kPlaneEdgeOn = 0.02f;

// Open splines pass with 4, 7 or 10 points, closed ones with 3, 6 or 9. Adding and removing rely
// on this, as they index by threes.
bool wholeSegments(const TrackSpline& s) {
    const auto n = s.controlPoints.size();
    return s.closed ? n >= 3 && n % 3 == 0 : n >= 4 && (n - 1) % 3 == 0;
}

Vec3 world(const TrackSpline& s, std::size_t i) { return s.object().transformPoint(s.controlPoints[i]); }

}  // namespace

int SplineEditing::hitPoint(const TrackSpline& spline, const OrbitCamera& cam, float x, float y, int width,
                            int height) {
    int best = -1;
    float bestDepth = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < spline.controlPoints.size(); ++i) {
        const Vec3 p = cam.toScreen(world(spline, i), width, height);
        // Points behind the eye or nearer than the clip distance have no usable screen position.
        if (p.z <= cam.nearClip) continue;
        // Among points within reach, depth decides and not pixel distance, so a front point wins
        // over one behind it that is closer to the pointer.
        if (glm::length(Vec2(p) - Vec2(x, y)) <= kHitPixels && p.z < bestDepth) {
            bestDepth = p.z;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void SplineEditing::draw(throng::Gizmos& g, const TrackSpline& spline, const OrbitCamera& cam, int height, int hot) {
    const auto n = static_cast<int>(spline.controlPoints.size());
    g.color = kTangent;
    for (int i = 0; i < n; ++i) {
        // The modulo below serves closed loops: with 6 points, handle 5 goes to (5 + 1) % 6, which
        // is end point 0.
        if (isAnchor(i)) continue;
        // A handle belongs to the end point beside it: 3k+1 to 3k, 3k+2 to 3k+3.
        const int anchor = i % 3 == 1 ? i - 1 : (i + 1) % std::max(n, 1);
        if (anchor < n)
            g.line(world(spline, static_cast<std::size_t>(i)), world(spline, static_cast<std::size_t>(anchor)));
    }
    for (int i = 0; i < n; ++i) {
        const Vec3 p = world(spline, static_cast<std::size_t>(i));
        // The clamp keeps the box size positive for points beside or behind the eye.
        const float depth = std::max(glm::dot(p - cam.eye(), cam.forward()), cam.nearClip);
        const float half = 0.5f * cam.unitsPerPixel(depth, height) * (isAnchor(i) ? kAnchorPixels : kHandlePixels);
        g.color = i == hot ? kHotPoint : isAnchor(i) ? kAnchor : kHandle;
        addBox(g, Mat4(1.0f), p - Vec3(half), p + Vec3(half));
    }
}

void SplineEditing::movePoint(TrackSpline& spline, int index, const Vec3& local) {
    auto& cp = spline.controlPoints;
    const auto n = static_cast<int>(cp.size());
    if (index < 0 || index >= n) return;
    const auto at = [&](int i) -> Vec3& { return cp[static_cast<std::size_t>(i)]; };
    // A neighbour's index, round a closed loop; -1 off an open end.
    const auto near = [&](int i) { return spline.closed ? (i + n) % n : (i >= 0 && i < n ? i : -1); };
    if (isAnchor(index)) {
        const Vec3 delta = local - at(index);
        at(index) = local;
        // Both handles shift by the same delta, so the tangent keeps its direction and length. In
        // a closed loop of 6, moving point 0 also moves points 5 and 1; at an open end the missing
        // side is -1 and is skipped.
        for (int side : {-1, 1})
            if (const int h = near(index + side); h >= 0 && h != index) at(h) += delta;
        return;
    }
    at(index) = local;
    // The handle across the same end point turns to stay opposite.
    const int anchor = near(index % 3 == 1 ? index - 1 : index + 1);
    // Steps over the end point to the handle beyond: handle 4 has end point 3 and partner 2, and
    // handle 2 has end point 3 and partner 4. Handle 1 of an open spline has end point 0 and no
    // partner, so it moves alone.
    const int other = anchor < 0 ? -1 : near(index % 3 == 1 ? anchor - 1 : anchor + 1);
    if (anchor < 0 || other < 0 || other == index) return;
    const Vec3 out = local - at(anchor);
    const float keep = glm::length(at(other) - at(anchor));
    // With the end point at the origin, a handle set to (0, 0, 4) sends a partner of length 2 to
    // (0, 0, -2). A handle dropped on the end point gives no direction, so the partner stays put.
    if (glm::length(out) > 1e-5f) at(other) = at(anchor) - glm::normalize(out) * keep;
}

bool SplineEditing::addSegment(TrackSpline& spline) {
    auto& cp = spline.controlPoints;
    if (!spline.closed && cp.empty()) {
        // A first segment, straight ahead.
        cp = {Vec3(0, 0, 0), Vec3(0, 0, 10.0f / 3), Vec3(0, 0, 20.0f / 3), Vec3(0, 0, 10)};
        return true;
    }
    if (!wholeSegments(spline)) return false;
    const std::size_t n = cp.size();
    if (spline.closed) {
        // Split the closing segment at its middle (de Casteljau).
        const Vec3 p0 = cp[n - 3], p1 = cp[n - 2], p2 = cp[n - 1], p3 = cp[0];
        const Vec3 a = (p0 + p1) * 0.5f, b = (p1 + p2) * 0.5f, c = (p2 + p3) * 0.5f;
        const Vec3 d = (a + b) * 0.5f, e = (b + c) * 0.5f, mid = (d + e) * 0.5f;
        // The four corners were copied above, so overwriting the old handles is harmless. The loop
        // then ends p0, a, d, mid, e, c and closes on point 0, three points more than before.
        cp[n - 2] = a;
        cp[n - 1] = d;
        cp.insert(cp.end(), {mid, e, c});
        return true;
    }
    const Vec3 end = cp[n - 1], start = cp[n - 4];
    float length = glm::length(end - start);
    // A segment whose ends coincide has no length to repeat, so the new one gets 10 units.
    if (length < 1e-4f) length = 10.0f;
    // Along the last tangent; where the handle sits on the end point, along
    // the chord; failing that, ahead.
    Vec3 dir = end - cp[n - 2];
    if (glm::length(dir) < 1e-5f) dir = end - start;
    if (glm::length(dir) < 1e-5f) dir = Vec3(0, 0, 1);
    dir = glm::normalize(dir);
    // The handles sit at thirds of a straight segment: a length of 9 puts the new points 3, 6 and
    // 9 units past the end.
    cp.insert(cp.end(), {end + dir * (length / 3), end + dir * (2 * length / 3), end + dir * length});
    return true;
}

bool SplineEditing::removeSegment(TrackSpline& spline, int index) {
    if (!wholeSegments(spline)) return false;
    const int segments = spline.segmentCount();
    if (segments <= 1 || index < 0 || index >= segments) return false;
    auto& cp = spline.controlPoints;
    const std::ptrdiff_t first = std::ptrdiff_t{3} * index;
    // The segment's handles and its far end point go; the next segment
    // starts where this one did. A loop's closing segment ends at point 0,
    // which stays: its near end point and handles go, and the segment
    // before it closes the loop.
    const bool closing = spline.closed && index == segments - 1;
    // Removing segment 0 of an open spline of 7 points erases 1 to 3, so point 0 now leads into
    // old points 4 to 6. Removing segment 1 of a closed 6 erases 3 to 5 and keeps 0 to 2.
    const std::ptrdiff_t from = closing ? first : first + 1;
    cp.erase(cp.begin() + from, cp.begin() + from + 3);
    return true;
}

std::optional<Vec3> SplineEditing::localUnder(const TrackSpline& spline, const OrbitCamera& cam, float x, float y,
                                              int width, int height) const {
    const throng::Object& o = spline.object();
    const Ray ray = cam.ray(x, y, width, height);
    const Vec3 normal = glm::normalize(o.transformDirection(Vec3(0, 1, 0)));
    // For a unit ray direction, 0.02 is about 1.1 degrees off the plane; any flatter and a small
    // pointer move would throw the point far away.
    if (std::abs(glm::dot(ray.direction, normal)) < kPlaneEdgeOn) return std::nullopt;
    const Vec3 onPlane = o.transformPoint(Vec3(0, localY_, 0));
    const std::optional<float> t = hitPlane(ray, onPlane, normal);
    if (!t) return std::nullopt;
    Vec3 local = o.inverseTransformPoint(ray.at(*t));
    // Puts back the exact height, which the trip through world space may have rounded.
    local.y = localY_;
    return local;
}

bool SplineEditing::begin(const TrackSpline& spline, int index, const OrbitCamera& cam, float x, float y, int width,
                          int height) {
    end();
    if (index < 0 || static_cast<std::size_t>(index) >= spline.controlPoints.size()) return false;
    // Must be set before localUnder, which reads it to place the drag plane. index_ is set last,
    // so a failed begin leaves nothing held.
    localY_ = spline.controlPoints[static_cast<std::size_t>(index)].y;
    const std::optional<Vec3> under = localUnder(spline, cam, x, y, width, height);
    if (!under) return false;
    // Keeps the point from jumping to the pointer. For a point at x = 5 grabbed where the plane is
    // at 5.2, the offset is -0.2, and a pointer at 7.2 later gives 7.
    grabOffset_ = spline.controlPoints[static_cast<std::size_t>(index)] - *under;
    index_ = index;
    return true;
}

std::optional<Vec3> SplineEditing::targetFor(const TrackSpline& spline, const OrbitCamera& cam, float x, float y,
                                             int width, int height) const {
    // The index is checked again because the spline may have lost points since begin.
    if (!active() || static_cast<std::size_t>(index_) >= spline.controlPoints.size()) return std::nullopt;
    const std::optional<Vec3> under = localUnder(spline, cam, x, y, width, height);
    if (!under) return std::nullopt;
    Vec3 target = *under + grabOffset_;
    target.y = localY_;
    return target;
}

bool SplineEditing::drag(TrackSpline& spline, const OrbitCamera& cam, float x, float y, int width, int height) const {
    const std::optional<Vec3> target = targetFor(spline, cam, x, y, width, height);
    if (!target || *target == spline.controlPoints[static_cast<std::size_t>(index_)]) return false;
    movePoint(spline, index_, *target);
    return true;
}

}  // namespace editor
