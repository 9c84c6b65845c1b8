#pragma once
// A float's default decimal text: the shortest that reads back as the same
// float ("0.1", "-3", "1e-07"). Log lines and the state dump both use it.

#include <charconv>
#include <string>

namespace throng {

inline std::string floatText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace throng
