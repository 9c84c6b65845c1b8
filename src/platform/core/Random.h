#pragma once
// The shared seedable generator. The distributions are written here rather
// than taken from <random> so that a seed gives the same numbers with every
// standard library.

#include <cstdint>
#include <random>

namespace throng {

class Random {
public:
    explicit Random(uint32_t seed = 1) : engine_(seed) {}
    void seed(uint32_t s) { engine_.seed(s); }

    // Uniform over [min, max], both ends included.
    float range(float min, float max) {
        double u = static_cast<double>(engine_()) / 4294967295.0;
        return static_cast<float>(min + (static_cast<double>(max) - min) * u);
    }
    // Uniform over min .. max - 1; returns min when max <= min.
    int range(int min, int max) {
        if (max <= min) return min;
        uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
        uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
        uint64_t v;
        do v = engine_();
        while (v >= limit);
        return static_cast<int>(min + static_cast<int64_t>(v % span));
    }
    // Uniform over [0, 1].
    float value() { return range(0.0f, 1.0f); }
    // Moves on as n draws of range(0, 1) would (each takes one number),
    // without making the numbers.
    void skip(unsigned long long n) { engine_.discard(n); }

private:
    std::mt19937 engine_;
};

}  // namespace throng
