#pragma once
// The vector rules the whole game shares. Game code and engine code both use
// these, never glm's raw variants, because several rules differ on purpose
// (normalize threshold, clamped lerp, inverse lerp of equal ends).
//
// Space: y up, +z forward, +x right. Euler angles are degrees applied z, then
// x, then y (R = Ry * Rx * Rz). A turn of a degrees about y maps (0, 0, r) to
// (r sin a, 0, r cos a).

#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif
#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace throng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

namespace vec {

inline constexpr float kNormalizeEpsilon = 0.00001f;

inline Vec3 normalized(const Vec3& v) {
    float len = glm::length(v);
    return len > kNormalizeEpsilon ? v / len : Vec3(0.0f);
}

inline float clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }

inline float inverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return clamp01((v - a) / (b - a));
}

// Moves current toward target by at most maxDelta, never past it.
inline Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float dist = glm::length(d);
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

inline float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

// Euler degrees (applied z, x, y) to a rotation and back. The inverse returns
// each angle in [0, 360).
Quat fromEuler(const Vec3& degrees);
Vec3 toEuler(const Quat& q);

// The rotation that turns +z onto `forward` with `up` as close to +y of the
// result as possible. A zero forward gives the identity.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

// Shortest-way spherical interpolation, fraction clamped to [0, 1].
Quat slerp(const Quat& a, const Quat& b, float t);

inline Vec3 forward(const Quat& q) { return q * Vec3(0, 0, 1); }
inline Vec3 right(const Quat& q) { return q * Vec3(1, 0, 0); }
inline Vec3 up(const Quat& q) { return q * Vec3(0, 1, 0); }

// Wraps degrees into [0, 360).
float wrapDegrees(float deg);

// Bit for bit, not by value: a zero that changes sign differs (it can reach
// a matrix and the state dump), a NaN set again does not. What caches of
// transforms and layouts compare by, so that "unchanged" means unchanged.
inline bool sameBits(float a, float b) {
    uint32_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}
inline bool sameBits(const Vec2& a, const Vec2& b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y); }
inline bool sameBits(const Vec3& a, const Vec3& b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}
inline bool sameBits(const Quat& a, const Quat& b) {
    return sameBits(a.w, b.w) && sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

}  // namespace vec
}  // namespace throng
