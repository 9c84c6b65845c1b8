/*
 * Turns shadows and particle effects into instances of the spot quad. begin() sets the time and a
 * new frame number, add() finds or starts the object's effect and appends its particles, and
 * endFrame() drops the entries that do not carry this frame's number. No particle is stored: its
 * place follows from the effect's seed, its index and the age. An effect object left out for one
 * frame therefore starts afresh, with a new seed, when it is next added.
 */
#include "platform/render/Spots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Motion.h"

namespace throng {

namespace {

void put(float* out, const Vec4& v) { std::copy_n(glm::value_ptr(v), 4, out); }

// Confetti's colours, bright and far apart.
const std::array<Vec3, 6> kConfettiColours = {Vec3(1.0f, 0.25f, 0.35f), Vec3(1.0f, 0.8f, 0.1f),
                                              Vec3(0.2f, 0.8f, 0.35f),  Vec3(0.2f, 0.55f, 1.0f),
                                              Vec3(0.75f, 0.35f, 1.0f), Vec3(1.0f, 0.55f, 0.15f)};

}  // namespace

Spot shadowSpot(const Vec3& at, float radius, float alpha) {
    Spot s{};
    put(s.centre, Vec4(at + Vec3(0, 0.045f, 0), radius));
    put(s.color, Vec4(0.05f, 0.08f, 0.18f, alpha));
    put(s.params, Vec4(0, 0, 1, 0));
    return s;
}

Spot particleSpot(const Vec3& at, float halfSize, const Vec3& rgb, float alpha, float kind, float spin, float width) {
    Spot s{};
    put(s.centre, Vec4(at, halfSize));
    put(s.color, Vec4(rgb, alpha));
    put(s.params, Vec4(kind, spin, width, 0));
    return s;
}

void EffectSpots::begin(double time) {
    time_ = time;
    ++frame_;
}

void EffectSpots::add(Object& o, EffectKind kind, const Color& c, std::vector<Spot>& out) {
    auto [it, fresh] = effects_.try_emplace(&o);
    Effect& e = it->second;
    // A stale entry under a reused address is a new effect.
    if (fresh || e.object.get() != &o) e = {Ref<Object>(&o), time_, mixHash(++serial_, 0x2545f491u), frame_};
    e.seenInFrame = frame_;
    // Subtracted as doubles and only then narrowed, so a short age stays exact late in a long run.
    const auto age = static_cast<float>(time_ - e.firstSeen);
    const Mat4& place = o.localToWorld();
    if (kind == EffectKind::Confetti) {
        for (int i = 0; i < kConfettiFlakes; ++i) {
            const Particle p = confettiFlake(e.seed, i, age);
            if (p.alpha <= 0) continue;
            // Flakes go through the object's whole matrix, so the box of confetti turns and scales
            // with it; the burst below takes only the object's position.
            const Vec3 at(place * Vec4(p.offset, 1));
            const Vec3 rgb =
                kConfettiColours[static_cast<std::size_t>(p.hue * kConfettiColours.size()) % kConfettiColours.size()];
            // A flake seen edge on (flip 0) is drawn at 0.8 of its brightness and 0.15 of its
            // width, so it never vanishes as it tumbles.
            out.push_back(particleSpot(at, p.size, rgb * (0.8f + 0.2f * std::abs(p.flip)), p.alpha, 2, p.spin,
                                       std::max(0.15f, std::abs(p.flip))));
        }
        return;
    }
    const Vec3 origin(place[3]);
    // A quick flash at the heart of the burst, then the spray.
    if (age < 0.25f) {
        // Over the quarter second the flash grows and fades: at age 0.125 `k` is 0.5, the half
        // size 0.95 and the alpha 0.4.
        const float k = age / 0.25f;
        out.push_back(particleSpot(origin, 0.5f + 0.9f * k, Vec3(1.0f) * 0.6f + 0.4f * Vec3(c.r, c.g, c.b),
                                   0.8f * (1 - k), 1, 0, 1));
    }
    for (int i = 0; i < kBurstParticles; ++i) {
        const Particle p = burstParticle(e.seed, i, age);
        // Past kBurstDuration every particle has alpha 0, so a finished burst adds nothing, but
        // its entry stays while the object is seen and keeps it from starting again.
        if (p.alpha <= 0) continue;
        // Most take the effect's colour; some are lighter, a few white.
        const Vec3 tint(c.r, c.g, c.b);
        const Vec3 rgb = p.hue < 0.15f ? Vec3(1.0f) : glm::mix(tint, Vec3(1.0f), 0.35f * p.hue);
        // Every third particle is a smaller flake instead of a spark: 8 of the 22.
        const bool card = i % 3 == 0;
        out.push_back(particleSpot(origin + p.offset, card ? p.size * 0.7f : p.size, rgb, p.alpha, card ? 2.0f : 1.0f,
                                   p.spin, 1));
    }
}

void EffectSpots::endFrame() {
    // Effects not seen this frame (ended, hidden or destroyed) are forgotten.
    for (auto it = effects_.begin(); it != effects_.end();) {
        // erase() returns the next entry, so only the other branch steps forward.
        if (it->second.seenInFrame != frame_ || !it->second.object)
            it = effects_.erase(it);
        else
            ++it;
    }
}

}  // namespace throng
