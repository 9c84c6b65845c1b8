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
    // Cells hash onto this many buckets (a power of two). Only the buckets
    // in use are stored, so this costs nothing per rebuild; it fixes which
    // cells share a bucket, and with it the order of a query's answer.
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
        glm::mat3 inverseRotation;  // box and mesh only
        Vec3 half;                  // box and mesh only
        float radius;               // sphere radius, or the bounding radius of a box
        bool sphere;
    };
    // What every candidate test reads, packed: centre, radius and whether
    // the exact box test is needed. The full entry is read only for boxes.
    struct Hot {
        Vec3 centre;
        float radius;  // negative for a box: -(bounding radius)
    };
    // A bucket in use, in an open-addressed table sized to the buckets of
    // this snapshot. A slot belongs to the snapshot whose `generation` it
    // carries; any other is empty, so a rebuild clears nothing.
    struct Slot {
        uint32_t bucket;
        uint32_t generation;
        uint32_t start;  // offsets into `cellEntries_`
        uint32_t end;
        uint32_t last;  // the entry put in last, so no entry goes in twice
    };
    struct Pair {
        uint32_t slot;
        uint32_t entry;
    };

    bool overlaps(uint32_t i, const Vec3& p, float r) const;
    const Slot* find(uint32_t bucket) const;

    std::vector<Entry> entries_;  // grid and large alike
    std::vector<Hot> hot_;
    std::vector<uint8_t> alive_;   // cleared when a collider leaves after the snapshot
    std::vector<uint32_t> large_;  // indexes of entries too big for the grid
    std::vector<Slot> slots_;      // the first `mask_ + 1` are this snapshot's table
    uint32_t mask_ = 0;
    uint32_t generation_ = 0;
    std::vector<Pair> pairs_;  // every entry's buckets, in entry order
    std::vector<uint32_t> cellEntries_;
    std::vector<uint32_t> stamps_;
    uint32_t stamp_ = 0;
};

}  // namespace throng
