// A float's shortest text: the web build's own (its libc++ has no
// floating-point to_chars) must write what the desktop's std::to_chars
// writes, or the two builds' dumps would read differently.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "platform/core/Text.h"

namespace throng::test {
namespace {

std::string toChars(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

TEST(FloatText, TheWebBuildsTextIsToCharsForTheCasesThatChooseTheForm) {
    // Fixed against scientific at the lengths where they swap, ties, the
    // extremes, signed zero, and what is not a number.
    const float cases[] = {0.0f,
                           -0.0f,
                           1.0f,
                           -3.0f,
                           0.1f,
                           1e-07f,
                           1e-05f,
                           0.0001f,
                           0.001f,
                           100.0f,
                           1000.0f,
                           10000.0f,
                           100000.0f,
                           123456.0f,
                           1.5e+06f,
                           1e+20f,
                           6.878913f,
                           3.4028235e+38f,
                           1.17549435e-38f,
                           1e-45f,
                           0.30000001f,
                           250.5f,
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (float v : cases) EXPECT_EQ(shortestFloatText(v), toChars(v)) << "for " << toChars(v);
}

TEST(FloatText, AppendedTextIsFloatTextAfterWhatWasThere) {
    std::string line = "at ";
    for (float v : {0.0f, -3.0f, 0.1f, 1e-07f, 123456.0f, 3.4028235e+38f, -1.17549435e-38f}) {
        const std::string before = line;
        appendFloatText(line, v);
        EXPECT_EQ(line, before + floatText(v));
        line += ' ';
    }
}

TEST(FloatText, TheWebBuildsTextIsToCharsForRandomFloats) {
    std::mt19937 random(20260101);
    std::uniform_int_distribution<std::uint32_t> bits;
    std::uniform_real_distribution<float> game(-500.0f, 500.0f);
    for (int i = 0; i < 200000; ++i) {
        // Every pattern of bits, and the range a dump's positions have.
        std::uint32_t b = bits(random);
        float v = 0;
        std::memcpy(&v, &b, sizeof v);
        if (i % 2) v = game(random);
        if (std::isnan(v)) continue;
        ASSERT_EQ(shortestFloatText(v), toChars(v)) << "bits " << b;
    }
}

}  // namespace
}  // namespace throng::test
