#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "support/MathMatchers.h"

namespace throng::test {
namespace {

TEST(VectorMath, NormalizeTreatsVeryShortVectorsAsZero) {
    EXPECT_VEC3_NEAR(vec::normalized({0.00001f, 0, 0}), Vec3(0.0f));
    EXPECT_VEC3_NEAR(vec::normalized({0, 0.000006f, 0.000008f}), Vec3(0.0f));
    EXPECT_VEC3_NEAR(vec::normalized(Vec3(0.0f)), Vec3(0.0f));
    EXPECT_VEC3_NEAR(vec::normalized({0.00002f, 0, 0}), Vec3(1, 0, 0));
    EXPECT_VEC3_NEAR(vec::normalized({0, -3, 4}), Vec3(0, -0.6f, 0.8f));
}

TEST(VectorMath, LerpClampsTheFraction) {
    const struct {
        float t, expected;
    } cases[] = {{-1.0f, 10.0f}, {0.0f, 10.0f}, {0.25f, 15.0f}, {1.0f, 30.0f}, {2.0f, 30.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_FLOAT_EQ(vec::lerp(10.0f, 30.0f, c.t), c.expected);
        EXPECT_VEC3_NEAR(vec::lerp(Vec3(10, 0, 0), Vec3(30, 0, 0), c.t), Vec3(c.expected, 0, 0));
    }
}

TEST(VectorMath, InverseLerpClampsAndGivesZeroForEqualEnds) {
    const struct {
        float a, b, v, expected;
    } cases[] = {
        {10, 30, 15, 0.25f}, {10, 30, 0, 0}, {10, 30, 40, 1}, {30, 10, 15, 0.75f},
        {5, 5, 5, 0},        {5, 5, 9, 0},   {5, 5, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " .. " << c.b << " at " << c.v);
        EXPECT_FLOAT_EQ(vec::inverseLerp(c.a, c.b, c.v), c.expected);
    }
}

TEST(VectorMath, MoveTowardsStepsByAtMostTheLimitAndNeverPasses) {
    const Vec3 from(0, 0, 0), to(0, 3, 4);
    EXPECT_VEC3_NEAR(vec::moveTowards(from, to, 1.0f), Vec3(0, 0.6f, 0.8f));
    EXPECT_VEC3_NEAR(vec::moveTowards(from, to, 5.0f), to);
    EXPECT_VEC3_NEAR(vec::moveTowards(from, to, 100.0f), to);
    EXPECT_VEC3_NEAR(vec::moveTowards(to, to, 1.0f), to);

    // Walking in uneven steps lands on the target exactly and stays there.
    Vec3 p = from;
    for (int i = 0; i < 20; ++i) {
        p = vec::moveTowards(p, to, 0.7f);
        EXPECT_LE(vec::distance(from, p), 5.0f + 1e-5f);
    }
    EXPECT_EQ(p, to);
}

TEST(RandomNumbers, SameSeedGivesSameSequence) {
    Random a(1234), b(1234), c(99);
    std::vector<float> fa, fb, fc;
    for (int i = 0; i < 50; ++i) {
        fa.push_back(a.range(-5.0f, 5.0f));
        fb.push_back(b.range(-5.0f, 5.0f));
        fc.push_back(c.range(-5.0f, 5.0f));
    }
    EXPECT_EQ(fa, fb);
    EXPECT_NE(fa, fc);

    // Reseeding a used generator starts it over as if new.
    Random fresh(7);
    a.seed(7);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(a.range(0, 1000), fresh.range(0, 1000));
}

TEST(RandomNumbers, SeedGivesTheSameNumbersWithEveryStandardLibrary) {
    // Saved runs replay only if these never change. They follow from the
    // Mersenne Twister words for seed 42, which the C++ standard fixes
    // (1608637542, 3421126067, ...), taken modulo the span or scaled by
    // 2^32 - 1; a <random> distribution would differ between libraries.
    Random ints(42);
    std::vector<int> drawn;
    for (int i = 0; i < 5; ++i) drawn.push_back(ints.range(0, 100));
    EXPECT_EQ(drawn, (std::vector<int>{42, 67, 76, 14, 26}));

    Random floats(42);
    EXPECT_NEAR(floats.range(0.0f, 10.0f), 3.7454011f, 1e-6f);
    EXPECT_NEAR(floats.range(0.0f, 10.0f), 7.9654298f, 1e-6f);
}

TEST(RandomNumbers, TwisterGivesTheStandardMersenneTwisterNumbers) {
    // The standard fixes the 10,000th number of a default-seeded mt19937.
    MersenneTwister standard;
    standard.discard(9999);
    EXPECT_EQ(standard(), 4123659995u);

    // Draws and skips of every length, across many refills, edge seeds too.
    for (const uint32_t seed : {0u, 1u, 42u, 5489u, 0xffffffffu}) {
        std::mt19937 want(seed);
        MersenneTwister got(seed);
        for (unsigned k = 0; k < 5000; ++k) {
            const unsigned long long skip = (k * 37u) % 1300u;  // up to two refills at once
            want.discard(skip);
            got.discard(skip);
            ASSERT_EQ(got(), want()) << "seed " << seed << ", step " << k;
        }
    }
}

TEST(RandomNumbers, IntegerRangeExcludesTheMaximum) {
    Random r(5);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(r.range(0, 3));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));

    std::set<int> negative;
    for (int i = 0; i < 1000; ++i) negative.insert(r.range(-2, 1));
    EXPECT_EQ(negative, (std::set<int>{-2, -1, 0}));

    EXPECT_EQ(r.range(4, 4), 4);
    EXPECT_EQ(r.range(4, 2), 4);
}

TEST(RandomNumbers, FloatRangeStaysWithinBothEnds) {
    Random r(11);
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 10000; ++i) {
        const float v = r.range(0.0f, 1.0f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Spread over the whole span, not bunched at one end.
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
    EXPECT_FLOAT_EQ(r.range(2.5f, 2.5f), 2.5f);
}

}  // namespace
}  // namespace throng::test
