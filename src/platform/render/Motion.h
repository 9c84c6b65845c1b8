#pragma once
// The little motions the renderer gives the scenes' objects, kept free of GL
// so they can be tested headless: which pose a character's animator state
// names, a per-object phase so a crowd does not move in lockstep, and where
// the particles of an effect are at a given age.

#include <cstdint>
#include <string_view>

#include "platform/core/Math.h"

namespace throng {

// The poses the character shader knows; the numbers go to the GPU as they are.
enum class Pose : int { Idle = 0, Walking = 1, Win = 2, Defeat = 3 };

// An unknown state stands idle rather than freezing mid-stride.
Pose poseOf(std::string_view animatorState);

// A well-mixed 32-bit hash (for seeds and per-object variation).
uint32_t mixHash(uint32_t x);
uint32_t mixHash(uint32_t a, uint32_t b);

// A value in [0, 1) from a hash.
inline float unitFloat(uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }

// Where one particle of an effect is, relative to the effect's origin.
struct Particle {
    Vec3 offset{0.0f};
    float size = 0;   // world units across
    float alpha = 0;  // 0: gone
    float spin = 0;   // radians, for flakes
    float flip = 1;   // -1..1: a flake's apparent width as it tumbles
    float hue = 0;    // [0, 1): which colour of the confetti palette
};

// A burst: particles thrown out from the origin in all directions (mostly
// upwards), slowing and falling under gravity, shrinking and fading out by
// kBurstDuration. The same seed and index give the same path every time.
constexpr int kBurstParticles = 22;
constexpr float kBurstDuration = 0.9f;
Particle burstParticle(uint32_t seed, int index, float age);

// Confetti: flakes raining for as long as the effect is shown, spread over a
// box kConfettiWidth across around the origin, tumbling as they fall.
constexpr int kConfettiFlakes = 90;
constexpr float kConfettiWidth = 9.0f;
Particle confettiFlake(uint32_t seed, int index, float age);

}  // namespace throng
