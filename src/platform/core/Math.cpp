#include "platform/core/Math.h"

#include <cmath>
#include <glm/gtx/euler_angles.hpp>

namespace throng::vec {

Quat fromEuler(const Vec3& d) {
    // A turn about one axis alone (a ring's runners, a heading) needs one
    // quaternion, not three and two products.
    if (d.x == 0.0f && d.z == 0.0f) return glm::angleAxis(glm::radians(d.y), Vec3(0, 1, 0));
    const Vec3 r = glm::radians(d);
    // z first, then x, then y: q = qy * qx * qz.
    Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

float wrapDegrees(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0.0f) w += 360.0f;
    if (w >= 360.0f) w -= 360.0f;
    // Tiny negatives that wrap to 360 after rounding, and -0, read as 0.
    if (w == 0.0f || w >= 360.0f) w = 0.0f;
    return w;
}

Vec3 toEuler(const Quat& q) {
    // In double precision, then rounded to 1e-4 degree: a float rotation of
    // 40 degrees reads back as 40, not 39.999996.
    glm::dquat dq = glm::normalize(glm::dquat(q.w, q.x, q.y, q.z));
    glm::dmat4 m = glm::mat4_cast(dq);
    double y = 0, x = 0, z = 0;
    glm::extractEulerAngleYXZ(m, y, x, z);
    auto tidy = [](double rad) {
        double deg = std::round(glm::degrees(rad) * 1e4) / 1e4;
        return wrapDegrees(static_cast<float>(deg));
    };
    return {tidy(x), tidy(y), tidy(z)};
}

Quat lookRotation(const Vec3& forwardDir, const Vec3& upDir) {
    Vec3 f = normalized(forwardDir);
    if (f == Vec3(0.0f)) return Quat(1, 0, 0, 0);
    Vec3 u = upDir;
    // Looking straight along up: pick another up so the basis stays defined.
    if (glm::length(glm::cross(u, f)) < 1e-6f) u = std::fabs(f.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
    Vec3 r = glm::normalize(glm::cross(u, f));
    Vec3 u2 = glm::cross(f, r);
    glm::mat3 basis(r, u2, f);  // columns: +x -> r, +y -> u2, +z -> f
    return glm::normalize(glm::quat_cast(basis));
}

Quat slerp(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, clamp01(t))); }

}  // namespace throng::vec
