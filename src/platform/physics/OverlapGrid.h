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
//
// A snapshot also holds each collider's tag, a small bit mask a caller's
// tagger gives it, and a second table filed with only the tagged colliders
// in the same cells: a query with a mask reads that table and answers the
// colliders whose tag meets the mask, exactly the subsequence of what the
// query without one would answer, in the same order. Each table is filed
// only once a query has asked for it, so a world whose queries all carry a
// mask never files its untagged colliders (a crowd's own runners) at all;
// every collider's place is still computed, so either table can be filed
// from the snapshot's places at any time.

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

    // What a caller tells its colliders apart by: a few bits from the
    // components on a collider's object (and settings of theirs that do not
    // change), 0 for one no query with a mask wants. A tag is read once and
    // again only when the object's component list or the tagger changes.
    using Tagger = uint32_t (*)(const Collider&);

    // Takes a snapshot of the colliders' places from their world matrices
    // now, keeping the entries of those that have not changed, with their
    // tags from `tagger` (all 0 without one).
    void rebuild(const std::vector<Collider*>& colliders, Tagger tagger = nullptr);
    // Reads the tags of the snapshot's colliders whose components changed
    // since (all of them for another tagger), keeping their places as the
    // snapshot saw them.
    void retag(Tagger tagger);
    // The collider is left out of answers until the next rebuild (disabled
    // or gone since the snapshot).
    void forget(Collider& c);
    // Appends to `out` the colliders of the snapshot that overlap the
    // sphere; returns how many it appended.
    std::size_t query(const Vec3& centre, float radius, std::vector<Collider*>& out);
    // The same, keeping only the colliders whose tag has a bit of `mask`,
    // in the order the query without a mask gives them.
    std::size_t query(const Vec3& centre, float radius, std::vector<Collider*>& out, uint32_t mask);

    // What the latest rebuild did, for tests and benchmarks: entries
    // computed (new, or their object or settings changed) and entries filed
    // in either table (new, or their cells, place in the list or tag
    // changed).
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
        // Its tag, and the object's componentsVersion() it was read at.
        uint32_t tag = 0;
        uint64_t tagVersion = 0;
        bool inTagged = false;  // filed in the tagged colliders' table
    };
    // What every candidate test reads, packed: centre, radius and whether
    // the exact box test is needed. The full entry is read only for boxes.
    struct Hot {
        Vec3 centre;
        float radius;  // negative for a box: -(bounding radius)
    };

    // Each bucket's entries in entry order, once each: the small colliders'
    // and the large ones', side by side so a query reads one place for both.
    // In the tagged table `tags` holds at least every bit of its entries'
    // tags (bits of tags gone since may linger until an entry leaves), so a
    // query with a mask it does not meet passes the bucket by: in a crowd
    // most buckets a runner's query reads hold only other runners.
    struct Bucket {
        std::vector<uint32_t> small, large;
        uint32_t tags = 0;
    };
    // A table of buckets, kept up to date by every rebuild once `filed`.
    struct Table {
        std::vector<Bucket> buckets;   // kBuckets of them, made when first filed
        std::vector<uint32_t> always;  // large colliders tested by every query, in entry order
        uint32_t alwaysTags = 0;       // as a bucket's tags, for `always`
        bool filed = false;
    };

    // An entry's old place in a table, to leave once the new ones are known.
    struct Leaving {
        uint32_t i;
        Place place;
        CellRange cells;
    };

    bool overlaps(uint32_t i, const Vec3& p, float r) const;
    static bool overlapsBox(const Entry& e, const Vec3& p, float r);
    void compute(Entry& e) const;
    static void file(Table& t, Place place, const CellRange& cells, uint32_t i, uint32_t tag);
    static void unfile(Table& t, Place place, const CellRange& cells, uint32_t i, std::vector<uint32_t>* left);
    static void widen(Table& t, Place place, const CellRange& cells, uint32_t tag);
    void narrow(Table& t, const std::vector<uint32_t>& left) const;
    void fileAll(Table& t, bool taggedOnly);
    static bool sameSettings(const Entry& e, const Collider& c);
    bool unchanged(const Entry& e, bool sameTagger) const;
    bool known(const Collider& c) const;
    bool sameList(const std::vector<Collider*>& colliders) const;
    void add(uint32_t i, Collider& c, Entry& e, Tagger tagger);
    void update(uint32_t o, uint32_t i, Entry& e, bool sameTagger, Tagger tagger);
    bool wholeList(const Vec3& p, float r) const;
    template <bool Masked>
    std::size_t answer(const Table& t, bool whole, const Vec3& p, float r, std::vector<Collider*>& out, uint32_t mask);

    // This snapshot's entries, and the one being made when the list changed
    // in any other way than growing at its end (else entries_ is updated in
    // place).
    std::vector<Entry> entries_, next_;
    std::vector<Hot> hot_;
    std::vector<Collider*> who_;  // each entry's collider, for the answers
    std::vector<uint8_t> alive_;  // cleared when a collider leaves after the snapshot
    std::vector<uint8_t> kept_;   // old entries carried into the snapshot being made
    std::vector<uint32_t> tags_;  // each entry's tag, packed for the queries
    Tagger tagger_ = nullptr;     // the one the tags were read by
    Table all_, tagged_;          // every collider; the tagged ones only
    // A rebuild's old places to leave and new ones to take, in each table.
    std::vector<Leaving> unfiling_, untagging_;
    std::vector<uint32_t> filing_, tagging_;
    // Entries that stay filed in the tagged table with a new tag, whose
    // buckets take its bits once the filing is done.
    std::vector<uint32_t> widening_;
    // The tagged table's buckets an entry left (kBuckets for `always`), whose
    // tags are worked out again from those that stay.
    std::vector<uint32_t> narrowing_;
    std::vector<uint32_t> largeHits_;
    std::vector<uint32_t> stamps_;
    uint32_t stamp_ = 0;
    Work work_;
};

}  // namespace throng
