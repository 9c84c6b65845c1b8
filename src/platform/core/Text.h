#pragma once
// A float's default decimal text: the shortest that reads back as the same
// float ("0.1", "-3", "1e-07"). Log lines and the state dump both use it.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "fmt/format.h"

namespace throng {

// What std::to_chars(float) writes, from fmt's shortest digits (Dragonbox):
// the digits in fixed or scientific notation, whichever is shorter (fixed
// on a tie), the exponent with at least two digits. The web build's libc++
// has no floating-point to_chars, and its dumps must read as the desktop's.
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
        fixed = digits + std::string(static_cast<std::size_t>(exponent), '0');
    else if (n + exponent > 0)
        fixed = digits.substr(0, static_cast<std::size_t>(n + exponent)) + "." +
                digits.substr(static_cast<std::size_t>(n + exponent));
    else
        fixed = "0." + std::string(static_cast<std::size_t>(-(n + exponent)), '0') + digits;
    const int e10 = exponent + n - 1;
    std::string sci = digits.substr(0, 1);
    if (n > 1) sci += "." + digits.substr(1);
    sci += fmt::format("e{}{:02}", e10 < 0 ? '-' : '+', e10 < 0 ? -e10 : e10);
    return sign + (sci.size() < fixed.size() ? sci : fixed);
}

inline std::string floatText(float v) {
#ifdef __EMSCRIPTEN__
    return shortestFloatText(v);
#else
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
#endif
}

}  // namespace throng
