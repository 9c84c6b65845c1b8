#pragma once
// The small geometry the editor's view shares: a ray into the world, an
// axis-aligned box, and where a ray meets a placed box or a sphere. Plain
// values, no GL.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/core/Math.h"

namespace editor {

using throng::Mat4;
using throng::Vec2;
using throng::Vec3;
using throng::Vec4;

// A ray from `origin` along `direction` (unit length).
struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0, 0, 1};
    Vec3 at(float t) const { return origin + direction * t; }
};

// An axis-aligned box; empty until something is added.
struct Bounds {
    Vec3 min{std::numeric_limits<float>::max()};
    Vec3 max{std::numeric_limits<float>::lowest()};

    bool empty() const { return min.x > max.x; }
    void add(const Vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void add(const Bounds& b) {
        if (b.empty()) return;
        add(b.min);
        add(b.max);
    }
    // The eight corners of `lo`..`hi` through `place`.
    void addPlaced(const Mat4& place, const Vec3& lo, const Vec3& hi) {
        for (int i = 0; i < 8; ++i) {
            const Vec3 c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
            add(Vec3(place * Vec4(c, 1.0f)));
        }
    }
    Vec3 centre() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    std::array<Vec3, 8> corners() const {
        std::array<Vec3, 8> out{};
        for (int i = 0; i < 8; ++i)
            out[static_cast<std::size_t>(i)] =
                Vec3((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
        return out;
    }
};

// The distance along `ray` at which it enters the box `lo`..`hi` placed by
// `place` (any affine map: turned, stretched). None when it misses, when
// the box lies behind, or when the ray starts inside it: a volume the eye
// is in would otherwise take every click.
inline std::optional<float> hitPlacedBox(const Ray& ray, const Mat4& place, const Vec3& lo, const Vec3& hi) {
    const float det = glm::determinant(Mat4(place));
    if (!std::isfinite(det) || std::abs(det) < 1e-12f) return std::nullopt;
    const Mat4 toLocal = glm::inverse(place);
    // Not normalized: the local ray's parameter is the world distance.
    const Vec3 o(toLocal * Vec4(ray.origin, 1.0f));
    const Vec3 d(toLocal * Vec4(ray.direction, 0.0f));
    float tmin = std::numeric_limits<float>::lowest(), tmax = std::numeric_limits<float>::max();
    for (int a = 0; a < 3; ++a) {
        if (std::abs(d[a]) < 1e-12f) {
            if (o[a] < lo[a] || o[a] > hi[a]) return std::nullopt;
            continue;
        }
        float t0 = (lo[a] - o[a]) / d[a], t1 = (hi[a] - o[a]) / d[a];
        if (t0 > t1) std::swap(t0, t1);
        tmin = std::max(tmin, t0);
        tmax = std::min(tmax, t1);
        if (tmin > tmax) return std::nullopt;
    }
    if (tmin < 0.0f) return std::nullopt;
    return tmin;
}

// Where `ray` enters a sphere; none when it misses, starts inside or it
// lies behind.
inline std::optional<float> hitSphere(const Ray& ray, const Vec3& centre, float radius) {
    const Vec3 oc = ray.origin - centre;
    const float b = glm::dot(oc, ray.direction);
    const float c = glm::dot(oc, oc) - radius * radius;
    if (c <= 0.0f) return std::nullopt;
    const float disc = b * b - c;
    if (disc < 0.0f) return std::nullopt;
    const float t = -b - std::sqrt(disc);
    if (t < 0.0f) return std::nullopt;
    return t;
}

// Where `ray` meets the plane through `point` with `normal`; none when it
// runs along the plane or the plane is behind.
inline std::optional<float> hitPlane(const Ray& ray, const Vec3& point, const Vec3& normal) {
    const float den = glm::dot(ray.direction, normal);
    if (std::abs(den) < 1e-6f) return std::nullopt;
    const float t = glm::dot(point - ray.origin, normal) / den;
    if (t < 0.0f) return std::nullopt;
    return t;
}

}  // namespace editor
