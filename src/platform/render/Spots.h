#pragma once
// The world's spots: soft round shadows on the ground and camera-facing
// particles, as the spot shader takes them, and the particle effects that
// make them (bursts and confetti), aged from when the renderer first sees
// their object live. No GL here.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/render/LookTable.h"

namespace throng {

// One instance of the spot quad.
struct Spot {
    float centre[4];  // xyz, half size
    float color[4];
    float params[4];  // kind (0 shadow, 1 spark, 2 flake), spin, width, unused
};

// A blob shadow lying just above the ground at `at`.
Spot shadowSpot(const Vec3& at, float radius, float alpha);
// A spark or glow (kind 1) or a flake (kind 2), turned by `spin`, `width`
// of its height across.
Spot particleSpot(const Vec3& at, float halfSize, const Vec3& rgb, float alpha, float kind, float spin, float width);

// The effects by object. Each frame: begin(), add() for every effect object
// seen live, then endFrame(), which forgets the ones not seen.
class EffectSpots {
public:
    void begin(double time);
    // The particles of `o`'s effect at its age, coloured `color`.
    void add(Object& o, EffectKind kind, const Color& color, std::vector<Spot>& out);
    void endFrame();

private:
    struct Effect {
        Ref<Object> object;
        double firstSeen;
        uint32_t seed;
        uint64_t seenInFrame;
    };
    std::unordered_map<const Object*, Effect> effects_;
    uint32_t serial_ = 0;
    uint64_t frame_ = 0;
    double time_ = 0;
};

}  // namespace throng
