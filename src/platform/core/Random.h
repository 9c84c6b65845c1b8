#pragma once
// The shared seedable generator. The distributions are written here rather
// than taken from <random> so that a seed gives the same numbers with every
// standard library.

#include <array>
#include <cstdint>

namespace throng {

// The 32-bit Mersenne Twister: the numbers of std::mt19937 for the same
// seed, with its state refilled in straight branch-free loops the compiler
// can vectorise. The crowds move it on by thousands of numbers a second
// without using them (Random::skip), so the refill is most of its cost;
// the standard library's took about five times as long.
class MersenneTwister {
public:
    explicit MersenneTwister(uint32_t seed = 5489u) { this->seed(seed); }

    void seed(uint32_t s) {
        state_[0] = s;
        for (uint32_t i = 1; i < kN; ++i) state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
        next_ = kN;
    }

    uint32_t operator()() {
        if (next_ >= kN) refill();
        uint32_t y = state_[next_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= y >> 18;
        return y;
    }

    // Moves on by n numbers; only the refills they span are done.
    void discard(unsigned long long n) {
        while (n > kN - next_) {
            n -= kN - next_;
            refill();
        }
        next_ += static_cast<uint32_t>(n);
    }

private:
    static constexpr uint32_t kN = 624, kM = 397;

    static uint32_t twist(uint32_t upper, uint32_t lower, uint32_t far) {
        const uint32_t y = (upper & 0x80000000u) | (lower & 0x7fffffffu);
        return far ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
    }

    // The first stretch (227 words) is cut at 224 so that each loop's trip
    // count is a multiple of the vector width: at -O2 the compilers only
    // vectorise such loops, and it is where most of the refill's time went.
    // Each word reads the one after it (not yet rewritten) and one at least
    // 227 words away, so any width up to that keeps the order's results.
    void refill() {
        static constexpr uint32_t kHead = (kN - kM) / 8 * 8;
        uint32_t* x = state_.data();
        for (uint32_t i = 0; i < kHead; ++i) x[i] = twist(x[i], x[i + 1], x[i + kM]);
        for (uint32_t i = kHead; i < kN - kM; ++i) x[i] = twist(x[i], x[i + 1], x[i + kM]);
        for (uint32_t i = kN - kM; i < kN - 1; ++i) x[i] = twist(x[i], x[i + 1], x[i + kM - kN]);
        x[kN - 1] = twist(x[kN - 1], x[0], x[kM - 1]);
        next_ = 0;
    }

    std::array<uint32_t, kN> state_{};
    uint32_t next_ = kN;
};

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
    MersenneTwister engine_;
};

}  // namespace throng
