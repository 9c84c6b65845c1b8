#include "platform/render/Motion.h"

#include <algorithm>
#include <cmath>

namespace throng {

Pose poseOf(std::string_view s) {
    if (s == "Walking") return Pose::Walking;
    if (s == "Win") return Pose::Win;
    if (s == "Defeat") return Pose::Defeat;
    return Pose::Idle;
}

uint32_t mixHash(uint32_t x) {
    // The finaliser of MurmurHash3: every input bit reaches every output bit.
    x ^= x >> 16;
    x *= 0x85ebca6bu;
    x ^= x >> 13;
    x *= 0xc2b2ae35u;
    x ^= x >> 16;
    return x;
}

uint32_t mixHash(uint32_t a, uint32_t b) { return mixHash(a ^ (mixHash(b) + 0x9e3779b9u + (a << 6) + (a >> 2))); }

namespace {

constexpr float kPi = 3.14159265358979f;

// Several independent values of one particle from its seed and index.
struct Draws {
    uint32_t h;
    float next() {
        h = mixHash(h + 0x68e31da4u);
        return unitFloat(h);
    }
};

}  // namespace

Particle burstParticle(uint32_t seed, int index, float age) {
    Particle p;
    if (age < 0 || age >= kBurstDuration) return p;
    Draws d{mixHash(seed, static_cast<uint32_t>(index))};
    // A direction on the upper part of the sphere, mostly outwards: bursts
    // read better spraying up and out than down into the track.
    const float around = 2.0f * kPi * d.next();
    const float up = -0.1f + 1.05f * d.next();
    const float flat = std::sqrt(std::max(0.0f, 1.0f - std::min(1.0f, up * up)));
    const Vec3 dir(flat * std::cos(around), std::min(1.0f, up), flat * std::sin(around));
    const float speed = 3.0f + 4.0f * d.next();
    // Drag: the distance covered tends to speed * tau, so a burst stays a
    // compact puff; gravity pulls the spray down as it slows.
    const float tau = 0.28f;
    const float travelled = speed * tau * (1.0f - std::exp(-age / tau));
    p.offset = dir * travelled - Vec3(0, 2.5f * age * age, 0);
    const float life = age / kBurstDuration;
    p.size = (0.16f + 0.16f * d.next()) * (1.0f - 0.6f * life);
    p.alpha = 1.0f - life * life;
    p.spin = 2.0f * kPi * d.next() + age * (d.next() - 0.5f) * 12.0f;
    p.hue = d.next();
    return p;
}

Particle confettiFlake(uint32_t seed, int index, float age) {
    Particle p;
    if (age < 0) return p;
    Draws d{mixHash(seed ^ 0x5bd1e995u, static_cast<uint32_t>(index))};
    const float x = (d.next() - 0.5f) * kConfettiWidth;
    const float z = (d.next() - 0.5f) * 3.0f;
    const float fallSpeed = 1.4f + 1.2f * d.next();
    const float height = 7.0f;
    // Each flake loops from the top of the box to the bottom; the first
    // ones start spread over the box, so the rain begins at once.
    const float start = d.next() * height;
    const float fallen = std::fmod(start + fallSpeed * age, height);
    const float sway = 0.35f * std::sin(age * (1.5f + 2.0f * d.next()) + 6.2832f * d.next());
    p.offset = Vec3(x + sway, 0.5f * height - fallen, z);
    p.size = 0.09f + 0.06f * d.next();
    // Flakes pop in over the first half second rather than all at once.
    p.alpha = std::min(1.0f, age * 2.0f + 0.1f);
    p.spin = 2.0f * kPi * d.next() + age * (d.next() - 0.5f) * 6.0f;
    p.flip = std::cos(age * (3.0f + 5.0f * d.next()) + 6.2832f * d.next());
    p.hue = d.next();
    return p;
}

}  // namespace throng
