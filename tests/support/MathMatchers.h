#pragma once
// Comparisons for vectors, rotations and angles that print both sides when
// they fail.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "platform/core/Math.h"

namespace throng::test {

inline std::string show(const Vec3& v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

inline std::string show(const Quat& q) {
    std::ostringstream s;
    s << "quat(w " << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ")";
    return s.str();
}

inline ::testing::AssertionResult vec3Near(const char* aExpr, const char* bExpr, const Vec3& a, const Vec3& b) {
    constexpr float kTolerance = 1e-4f;
    if (glm::length(a - b) <= kTolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << aExpr << " is " << show(a) << ", expected " << bExpr << " = " << show(b);
}

// Compared by where they send the axes, so q and -q count as the same and
// the tolerance reads as a distance rather than a quaternion dot product.
inline ::testing::AssertionResult sameRotation(const char* aExpr, const char* bExpr, const Quat& a, const Quat& b) {
    constexpr float kTolerance = 1e-4f;
    const Quat na = glm::normalize(a), nb = glm::normalize(b);
    float worst = 0.0f;
    for (const Vec3& axis : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)})
        worst = std::fmax(worst, glm::length(na * axis - nb * axis));
    if (worst <= kTolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << aExpr << " is " << show(a) << ", expected the rotation of " << bExpr
                                         << " = " << show(b);
}

// The shorter way round between two angles in degrees, in [0, 180].
inline float angleBetweenDegrees(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

}  // namespace throng::test

#define EXPECT_VEC3_NEAR(a, b) EXPECT_PRED_FORMAT2(::throng::test::vec3Near, a, b)
#define ASSERT_VEC3_NEAR(a, b) ASSERT_PRED_FORMAT2(::throng::test::vec3Near, a, b)
#define EXPECT_QUAT_SAME_ROTATION(a, b) EXPECT_PRED_FORMAT2(::throng::test::sameRotation, a, b)
