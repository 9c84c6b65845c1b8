/*
 * Draws and drags the three-axis handles that move, rotate or scale an object. frameOf gives the
 * handle's origin, axes and on-screen size, and both hitAxis and draw use it, so what is seen is
 * what can be grabbed. begin freezes that frame along with the object's starting transform and the
 * pointer's first reading on the axis or ring. drag then computes a new local transform from those
 * starting values without touching the object, and apply writes it back.
 */
#include "editor/TransformHandle.h"

#include <cmath>

#include "editor/EditorGizmos.h"

namespace editor {

using throng::Color;
using throng::Object;
using throng::Quat;

namespace {

constexpr int kRingSegments = 48;
// A ring seen this close to edge-on turns by the pointer's x instead.
constexpr float kEdgeOn = 0.15f;
constexpr float kDegreesPerPixel = 0.5f;
// A floor on the scale factor, so that dragging to or past the centre neither flattens nor mirrors
// the object.
constexpr float kSmallestScale = 0.01f;

constexpr Color kAxisColors[3] = {{0.95f, 0.25f, 0.25f, 1}, {0.35f, 0.9f, 0.3f, 1}, {0.3f, 0.5f, 1.0f, 1}};
constexpr Color kHot{1.0f, 0.9f, 0.15f, 1};

float pointToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // The clamp keeps the nearest point between the ends, and a segment of no length counts as the
    // point a. For p (5, 3) and a segment from (0, 0) to (10, 0), t is 0.5 and the distance 3.
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// Two directions across `axis`.
void across(const Vec3& axis, Vec3& u, Vec3& v) {
    // The helper direction must not be parallel to the axis, or the cross product would vanish, so
    // a nearly vertical axis uses x instead of y.
    u = glm::normalize(glm::cross(axis, std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
    v = glm::cross(axis, u);
}

// The ring about `axis` as points, first one repeated last.
std::vector<Vec3> ring(const Vec3& centre, const Vec3& axis, float radius) {
    Vec3 u, v;
    across(axis, u, v);
    std::vector<Vec3> pts;
    pts.reserve(kRingSegments + 1);
    // The inclusive bound gives 49 points for 48 segments, which closes the ring.
    for (int i = 0; i <= kRingSegments; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kRingSegments;
        pts.push_back(centre + (u * std::cos(a) + v * std::sin(a)) * radius);
    }
    return pts;
}

// The screen distance from (x, y) to the world segment a..b; none when a
// part of it is behind the eye.
std::optional<float> screenDistance(const OrbitCamera& cam, const Vec3& a, const Vec3& b, float x, float y, int w,
                                    int h) {
    const Vec3 sa = cam.toScreen(a, w, h), sb = cam.toScreen(b, w, h);
    if (sa.z <= cam.nearClip || sb.z <= cam.nearClip) return std::nullopt;
    return pointToSegment(Vec2(x, y), Vec2(sa), Vec2(sb));
}

Vec3 localPositionFor(const Object& o, const Vec3& world) {
    return o.parent() ? o.parent()->inverseTransformPoint(world) : world;
}

Quat localRotationFor(const Object& o, const Quat& world) {
    // A world rotation is parent times local, so the parent's inverse goes on the left.
    return o.parent() ? glm::normalize(glm::inverse(o.parent()->rotation()) * world) : world;
}

}  // namespace

TransformHandle::Frame TransformHandle::frameOf(const Object& o, Tool tool, const OrbitCamera& cam, int height) {
    Frame f;
    f.origin = o.position();
    // Scale acts along the object's own axes, so its handle turns with the object; the other tools
    // keep the axes that Frame starts with.
    if (tool == Tool::Scale)
        for (int i = 0; i < 3; ++i) {
            Vec3 e(0.0f);
            e[i] = 1.0f;
            f.axes[i] = glm::normalize(o.rotation() * e);
        }
    // The depth is measured along the view, and the clamp keeps the length positive when the
    // object is behind the eye. Scaling the length with depth holds the handle at the same size in
    // pixels.
    const float depth = std::max(glm::dot(f.origin - cam.eye(), cam.forward()), cam.nearClip);
    f.length = cam.unitsPerPixel(depth, height) * kScreenLength;
    return f;
}

int TransformHandle::hitAxis(const Object& o, Tool tool, const OrbitCamera& cam, float x, float y, int width,
                             int height) {
    const Frame f = frameOf(o, tool, cam, height);
    int best = -1;
    float bestDistance = kHitPixels;
    for (int a = 0; a < 3; ++a) {
        // Stays at the largest float when no piece can be measured on the screen, so that axis is
        // never chosen.
        float d = std::numeric_limits<float>::max();
        if (tool == Tool::Rotate) {
            const std::vector<Vec3> pts = ring(f.origin, f.axes[a], f.length);
            for (std::size_t i = 0; i + 1 < pts.size(); ++i)
                if (auto s = screenDistance(cam, pts[i], pts[i + 1], x, y, width, height)) d = std::min(d, *s);
        } else if (auto s = screenDistance(cam, f.origin, f.origin + f.axes[a] * f.length, x, y, width, height)) {
            d = *s;
        }
        // Starting from kHitPixels makes this both the reach test and the search for the nearest;
        // on a tie the later axis wins.
        if (d <= bestDistance) {
            bestDistance = d;
            best = a;
        }
    }
    return best;
}

void TransformHandle::draw(throng::Gizmos& g, const Object& o, Tool tool, const OrbitCamera& cam, int /*width*/,
                           int height, int hot) {
    const Frame f = frameOf(o, tool, cam, height);
    for (int a = 0; a < 3; ++a) {
        g.color = a == hot ? kHot : kAxisColors[a];
        const Vec3 axis = f.axes[a];
        const Vec3 tip = f.origin + axis * f.length;
        if (tool == Tool::Rotate) {
            const std::vector<Vec3> pts = ring(f.origin, axis, f.length);
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) g.line(pts[i], pts[i + 1]);
            continue;
        }
        g.line(f.origin, tip);
        Vec3 u, v;
        across(axis, u, v);
        if (tool == Tool::Move) {
            // An arrowhead of four strokes.
            const Vec3 base = tip - axis * (0.2f * f.length);
            for (const Vec3& side : {u, -u, v, -v}) g.line(tip, base + side * (0.07f * f.length));
        } else {
            const float s = 0.06f * f.length;
            // Columns of length s turn the box from -1 to 1 into a small cube lined up with the
            // axis and centred on its tip.
            const Mat4 place(Vec4(u * s, 0), Vec4(v * s, 0), Vec4(axis * s, 0), Vec4(tip, 1));
            addBox(g, place, Vec3(-1.0f), Vec3(1.0f));
        }
    }
}

std::optional<float> TransformHandle::along(const Ray& ray) const {
    // The nearest point of the axis line to the ray.
    const Vec3 a = frame_.axes[axis_];
    const Vec3 w = frame_.origin - ray.origin;
    const float b = glm::dot(a, ray.direction);
    // Axis and ray direction must both be unit vectors for this to be the closest-point
    // denominator. It nears zero as the two become parallel, when no single nearest point exists.
    const float den = 1.0f - b * b;
    if (den < 1e-4f) return std::nullopt;
    // Gives the signed distance from the origin along the axis. For the x axis through the origin
    // and a ray from (3, 5, 0) pointing down, b is 0 and dot(a, w) is -3, so the result is 3.
    return (b * glm::dot(ray.direction, w) - glm::dot(a, w)) / den;
}

std::optional<Vec3> TransformHandle::inPlane(const Ray& ray) const {
    const Vec3 a = frame_.axes[axis_];
    const std::optional<float> t = hitPlane(ray, frame_.origin, a);
    if (!t) return std::nullopt;
    const Vec3 d = ray.at(*t) - frame_.origin;
    // A hit almost on the centre has no reliable direction; the limit scales with the handle's
    // length.
    if (glm::length(d) < 1e-4f * frame_.length) return std::nullopt;
    return glm::normalize(d);
}

bool TransformHandle::begin(const Object& o, Tool tool, int axis, const OrbitCamera& cam, float x, float y, int width,
                            int height) {
    end();
    if (axis < 0 || axis > 2) return false;
    tool_ = tool;
    frame_ = frameOf(o, tool, cam, height);
    // The frame and axis must be stored before along or inPlane is called, as both read them.
    axis_ = axis;
    startPosition_ = o.position();
    startRotation_ = o.rotation();
    startScale_ = o.localScale();
    startX_ = x;
    const Ray ray = cam.ray(x, y, width, height);
    if (tool == Tool::Rotate) {
        const std::optional<Vec3> dir = inPlane(ray);
        // The choice is made once and kept for the whole drag, so the ring does not switch methods
        // halfway. For a unit ray direction, 0.15 is about 8.6 degrees from edge-on.
        edgeOn_ = !dir || std::abs(glm::dot(ray.direction, frame_.axes[axis])) < kEdgeOn;
        if (dir) startDirection_ = *dir;
        return true;
    }
    const std::optional<float> s = along(ray);
    // Scaling measures from the centre: a grab at the centre has nothing
    // to measure by.
    if (!s || (tool == Tool::Scale && std::abs(*s) < 0.05f * frame_.length)) {
        // The axis was stored above for along to use, so a refused grab has to release it again.
        end();
        return false;
    }
    startAlong_ = *s;
    return true;
}

TransformHandle::Result TransformHandle::drag(const Object& o, const OrbitCamera& cam, float x, float y, int width,
                                              int height) const {
    // Starts from the object's present transform, so whatever the tool does not change, or cannot
    // work out for this ray, stays as it is.
    Result r{o.localPosition(), o.localRotation(), o.localScale()};
    if (!active()) return r;
    const Ray ray = cam.ray(x, y, width, height);
    const Vec3 axis = frame_.axes[axis_];
    switch (tool_) {
        case Tool::Move:
            // The offset is taken from the grab and added to the starting position, so errors do
            // not build up over many small moves and the object does not jump to the pointer.
            if (const std::optional<float> s = along(ray))
                r.localPosition = localPositionFor(o, startPosition_ + axis * (*s - startAlong_));
            break;
        case Tool::Rotate: {
            float angle = 0.0f;
            if (edgeOn_) {
                // At half a degree a pixel, 90 pixels to the right turn the object by 45 degrees.
                angle = glm::radians((x - startX_) * kDegreesPerPixel);
            } else if (const std::optional<Vec3> now = inPlane(ray)) {
                // The signed angle about the axis from the grab direction to the present one.
                // About y, going from +z to +x gives a sine of 1 and a cosine of 0, so +90
                // degrees.
                angle = std::atan2(glm::dot(axis, glm::cross(startDirection_, *now)), glm::dot(startDirection_, *now));
            } else {
                break;
            }
            // The turn goes on the left of the starting rotation because its axis is in world
            // space; the result is then converted to the parent's space.
            r.localRotation = localRotationFor(o, glm::normalize(glm::angleAxis(angle, axis) * startRotation_));
            break;
        }
        case Tool::Scale:
            if (const std::optional<float> s = along(ray)) {
                // Grabbed at 2 and dragged to 3, the factor is 1.5, so a starting scale of 4
                // becomes 6. begin refuses grabs near the centre, which keeps the divisor away
                // from zero.
                const float factor = std::max(*s / startAlong_, kSmallestScale);
                r.localScale[axis_] = startScale_[axis_] * factor;
            }
            break;
    }
    return r;
}

bool TransformHandle::apply(Object& o, const OrbitCamera& cam, float x, float y, int width, int height) const {
    const Result r = drag(o, cam, x, y, width, height);
    // An exact comparison with the present values, so a pointer that changes nothing writes
    // nothing and returns false.
    const bool changed =
        r.localPosition != o.localPosition() || r.localRotation != o.localRotation() || r.localScale != o.localScale();
    if (!changed) return false;
    o.setLocalPosition(r.localPosition);
    o.setLocalRotation(r.localRotation);
    o.setLocalScale(r.localScale);
    return true;
}

}  // namespace editor
