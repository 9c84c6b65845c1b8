#include "platform/core/TextCompare.h"

#include <algorithm>

namespace throng {
namespace {

// The first-level weight of a byte: its class, then its letter without case.
int primaryWeight(unsigned char c) {
    if (c <= ' ' || c == 0x7f) return c;  // spaces and control characters
    if (c >= '0' && c <= '9') return 0x200 + c;
    if (c >= 'a' && c <= 'z') return 0x300 + c;
    if (c >= 'A' && c <= 'Z') return 0x300 + (c - 'A' + 'a');
    if (c >= 0x80) return 0x400 + c;  // bytes of other scripts, after Latin
    return 0x100 + c;                 // punctuation and symbols
}

// The case level: lower case before upper case.
int caseWeight(unsigned char c) { return c >= 'A' && c <= 'Z' ? 1 : 0; }

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

int compareCultureText(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < n; ++k) {
        const int d = primaryWeight(static_cast<unsigned char>(a[k])) - primaryWeight(static_cast<unsigned char>(b[k]));
        if (d != 0) return sign(d);
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t k = 0; k < n; ++k) {
        const int d = caseWeight(static_cast<unsigned char>(a[k])) - caseWeight(static_cast<unsigned char>(b[k]));
        if (d != 0) return sign(d);
    }
    return sign(a.compare(b));
}

}  // namespace throng
