#pragma once
// The overlap query's grid: a snapshot of every collider's world place in
// the cells of a uniform grid over the ground plane, answering "which
// colliders overlap this sphere" with exact sphere-versus-shape tests. Plain
// glm code, no Bullet: every runner asks one query a frame.
//
// Small colliders go into every cell their bounding sphere touches; large
// ones into the cells their box covers, in a table of their own, so that
// their hits can follow the small ones' in the order of the collider list.
// Only a collider so large that its cells would cost more than testing it
// is tested by every query. A snapshot keeps what has not moved: a
// collider whose object's world matrix and own settings are as they were
// keeps its entry and its cells, and only the ones that moved to other
// cells (or to another place in the list) are re-bucketed. PhysicsWorld
// decides when the snapshot is stale.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"

namespace throng {

class OverlapGrid {
public:
    // Side of a cell, and the bounding radius up to which a collider goes in
    // the small colliders' table.
    static constexpr float kCell = 2.0f;
    static constexpr float kGridMax = 4.0f;
    // Cells hash onto this many buckets (a power of two). It fixes which
    // cells share a bucket, and with it the order of a query's answer.
    static constexpr uint32_t kBuckets = 1u << 14;
    // A large collider covering more cells than this is tested by every
    // query instead.
    static constexpr std::size_t kMaxLargeCells = 4096;

    // Takes a snapshot of the colliders' places from their world matrices
    // now, keeping the entries of those that have not changed.
    void rebuild(const std::vector<Collider*>& colliders);
    // The collider is left out of answers until the next rebuild (disabled
    // or gone since the snapshot).
    void forget(Collider& c);
    // Appends to `out` the colliders of the snapshot that overlap the
    // sphere; returns how many it appended.
    std::size_t query(const Vec3& centre, float radius, std::vector<Collider*>& out);

    // What the latest rebuild did, for tests and benchmarks: entries
    // computed (new, or their object or settings changed) and entries filed
    // (new, or their cells or place in the list changed).
    struct Work {
        std::size_t recomputed = 0, rebucketed = 0;
    };
    const Work& lastWork() const { return work_; }

private:
    struct CellRange {
        int x0 = 0, x1 = -1, z0 = 0, z1 = -1;
        bool operator==(const CellRange&) const = default;
    };
    enum class Place : uint8_t { Small, Large, Always };
    struct Entry {
        Collider* c = nullptr;
        // What the entry was computed from: the object's world version and
        // the collider's own settings.
        uint64_t worldVersion = 0;
        Vec3 centerSetting{0.0f};
        Vec3 sizeSetting{0.0f};  // the sphere's radius in x, or the box's size
        Vec3 centre{0.0f};
        glm::mat3 inverseRotation{1.0f};  // box and mesh only
        Vec3 half{0.0f};                  // box and mesh only
        float radius = 0;                 // sphere radius, or the bounding radius of a box
        bool sphere = true;
        Collider::Shape shape{};
        Place place = Place::Small;
        CellRange cells;  // the cells it is filed under (none for Always)
    };
    // What every candidate test reads, packed: centre, radius and whether
    // the exact box test is needed. The full entry is read only for boxes.
    struct Hot {
        Vec3 centre;
        float radius;  // negative for a box: -(bounding radius)
    };

    bool overlaps(uint32_t i, const Vec3& p, float r) const;
    static bool overlapsBox(const Entry& e, const Vec3& p, float r);
    void compute(Entry& e) const;
    void file(const Entry& e, uint32_t i);
    void unfile(const Entry& e, uint32_t i);
    static bool sameSettings(const Entry& e, const Collider& c);

    std::vector<Entry> entries_, next_;  // this snapshot's, and the one being made
    std::vector<Hot> hot_;
    std::vector<Collider*> who_;  // each entry's collider, for the answers
    std::vector<uint8_t> alive_;  // cleared when a collider leaves after the snapshot
    std::vector<uint8_t> kept_;   // old entries carried into the snapshot being made
    // Each bucket's entries in entry order, once each: the small colliders'
    // and the large ones', side by side so a query reads one place for both.
    struct Bucket {
        std::vector<uint32_t> small, large;
    };
    std::vector<Bucket> buckets_;              // kBuckets of them, made on the first rebuild
    std::vector<uint32_t> always_;             // large colliders tested by every query, in entry order
    std::vector<uint32_t> unfiling_, filing_;  // a rebuild's old places to leave and new ones to take
    std::vector<uint32_t> largeHits_;
    std::vector<uint32_t> stamps_;
    uint32_t stamp_ = 0;
    Work work_;
};

}  // namespace throng
