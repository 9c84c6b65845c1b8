#pragma once
// A float's default decimal text: the shortest that reads back as the same
// float ("0.1", "-3", "1e-07"). Log lines and the state dump both use it.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "fmt/format.h"

namespace throng {

// A float that holds a whole number, in all its digits: its 24-bit
// mantissa doubled as often as its exponent says, in decimal.
inline std::string wholeFloatDigits(float v) {
    int exponent = 0;
    const float m = std::frexp(v, &exponent);
    const auto mantissa = static_cast<std::uint32_t>(std::ldexp(m, 24));
    if (exponent <= 24) return std::to_string(mantissa >> (24 - exponent));
    std::string digits = std::to_string(mantissa);  // most significant first
    for (int i = 24; i < exponent; ++i) {
        int carry = 0;
        for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
            const int twice = (*d - '0') * 2 + carry;
            *d = static_cast<char>('0' + twice % 10);
            carry = twice / 10;
        }
        if (carry) digits.insert(digits.begin(), static_cast<char>('0' + carry));
    }
    return digits;
}

// What std::to_chars(float) writes, from fmt's shortest digits (Dragonbox):
// the digits in fixed or scientific notation, whichever is shorter (fixed
// on a tie), the exponent with at least two digits; a whole number in
// fixed notation has all its own digits (45298532352, not 45298532000). The
// web build's libc++ has no floating-point to_chars, and its dumps must read
// as the desktop's.
inline std::string shortestFloatText(float v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    const std::string sign = std::signbit(v) ? "-" : "";
    if (v == 0) return sign + "0";
    const auto dec = fmt::detail::dragonbox::to_decimal(std::fabs(v));
    std::uint32_t significand = dec.significand;
    int exponent = dec.exponent;
    while (significand % 10 == 0) {
        significand /= 10;
        ++exponent;
    }
    const std::string digits = std::to_string(significand);
    const int n = static_cast<int>(digits.size());
    std::string fixed;
    if (exponent >= 0)
        fixed = wholeFloatDigits(std::fabs(v));
    else if (const int point = n + exponent; point > 0)
        fixed =
            digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    else
        fixed = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    const int e10 = exponent + n - 1;
    std::string sci = digits.substr(0, 1);
    if (n > 1) sci += "." + digits.substr(1);
    sci += fmt::format("e{}{:02}", e10 < 0 ? '-' : '+', e10 < 0 ? -e10 : e10);
    return sign + (sci.size() < fixed.size() ? sci : fixed);
}

// The shortest text that reads back as v, added to the end of `out`: a
// line put together from numbers needs no string of its own for each.
inline void appendFloatText(std::string& out, float v) {
#ifdef __EMSCRIPTEN__
    out += shortestFloatText(v);
#else
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
#endif
}

inline std::string floatText(float v) {
    std::string text;
    appendFloatText(text, v);
    return text;
}

}  // namespace throng
