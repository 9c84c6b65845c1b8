#pragma once
// The overlap query's grid: a snapshot of every collider's world place, the
// small ones hashed into the cells of a uniform grid over the ground plane,
// answering "which colliders overlap this sphere" with exact sphere-versus-
// shape tests. Plain glm code, no Bullet: every runner asks one query a
// frame, and this answers several times faster than Bullet's broadphase.
// Large colliders (crowd contact spheres, gates) are few and tested one by
// one. PhysicsWorld decides when the snapshot is stale and rebuilds it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace throng {

class Collider;

class OverlapGrid {
public:
    // Side of a cell, and the bounding radius up to which a collider goes in
    // the grid rather than the large list.
    static constexpr float kCell = 2.0f;
    static constexpr float kGridMax = 4.0f;
    // Cells hash into this many buckets (a power of two).
    static constexpr uint32_t kBuckets = 1u << 14;

    // Takes a snapshot of the colliders' places from their world matrices
    // now (no allocation once the vectors have grown).
    void rebuild(const std::vector<Collider*>& colliders);
    // The collider is left out of answers until the next rebuild (disabled
    // or gone since the snapshot).
    void forget(Collider& c);
    // Appends to `out` the colliders of the snapshot that overlap the
    // sphere; returns how many it appended.
    std::size_t query(const Vec3& centre, float radius, std::vector<Collider*>& out);

private:
    struct Entry {
        Collider* c;
        Vec3 centre;
        glm::mat3 inverseRotation;
        Vec3 half;     // box and mesh
        float radius;  // sphere radius, or the bounding radius of a box
        bool sphere;
    };
    // What every candidate test reads, packed: centre, radius and whether
    // the exact box test is needed. The full entry is read only for boxes.
    struct Hot {
        Vec3 centre;
        float radius;  // negative for a box: -(bounding radius)
    };

    bool overlaps(uint32_t i, const Vec3& p, float r) const;

    std::vector<Entry> entries_;  // grid and large alike
    std::vector<Hot> hot_;
    std::vector<uint8_t> alive_;         // cleared when a collider leaves after the snapshot
    std::vector<uint32_t> large_;        // indexes of entries too big for the grid
    std::vector<uint32_t> bucketStart_;  // kBuckets + 1 offsets into `cellEntries_`
    std::vector<uint32_t> cellEntries_;
    std::vector<uint32_t> fill_;
    std::vector<uint32_t> stamps_;
    uint32_t stamp_ = 0;
};

}  // namespace throng
