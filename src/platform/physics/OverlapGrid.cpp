#include "platform/physics/OverlapGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"

namespace throng {

namespace {

uint32_t bucketOf(int x, int y, int z) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(z) * 83492791u;
    return h & (OverlapGrid::kBuckets - 1);
}

// Cells far out (and a place that is no number) fold onto the grid's edge
// or centre instead of overflowing the int; folding keeps the order of
// cells, so a query still meets every collider it overlaps, and the exact
// test sorts out the rest.
int cellOf(float v) {
    constexpr double kEdge = 1 << 24;
    const double cell = std::floor(static_cast<double>(v) / OverlapGrid::kCell);
    if (!(cell == cell)) return 0;
    return static_cast<int>(std::clamp(cell, -kEdge, kEdge));
}

struct CellRange {
    int x0, x1, z0, z1;
    bool single() const { return x0 == x1 && z0 == z1; }
};

// Columns over the ground plane: the game's colliders spread along x and z
// and hardly in height, so height is left to the exact test.
CellRange cellsOf(const Vec3& p, float reach) {
    return CellRange{cellOf(p.x - reach), cellOf(p.x + reach), cellOf(p.z - reach), cellOf(p.z + reach)};
}

template <class Fn>
void forCells(const CellRange& cells, Fn&& fn) {
    for (int x = cells.x0; x <= cells.x1; ++x)
        for (int z = cells.z0; z <= cells.z1; ++z) fn(bucketOf(x, 0, z));
}

// The bucket's slot at first probe. Buckets are hashes already: their low
// bits spread well enough.
uint32_t homeOf(uint32_t bucket, uint32_t mask) { return bucket & mask; }

}  // namespace

void OverlapGrid::rebuild(const std::vector<Collider*>& colliders) {
    entries_.clear();
    large_.clear();
    hot_.clear();
    std::size_t cellCount = 0;  // bounds the buckets in use
    for (Collider* c : colliders) {
        // Everything from the world matrix, computed once per collider.
        const Mat4& m = c->object().localToWorld();
        const Vec3 axisX(m[0]), axisY(m[1]), axisZ(m[2]);
        Entry e{};
        e.c = c;
        e.centre = Vec3(m * Vec4(c->center, 1.0f));
        e.sphere = c->shape() == Collider::Shape::Sphere;
        if (e.sphere) {
            // The largest scale, as the square root of the largest square
            // (the same number: the root is monotonic and rounded exactly).
            const float scale2 =
                std::max(glm::dot(axisX, axisX), std::max(glm::dot(axisY, axisY), glm::dot(axisZ, axisZ)));
            e.radius = static_cast<const SphereCollider*>(c)->radius * std::sqrt(scale2);
        } else {
            const Vec3 scale(glm::length(axisX), glm::length(axisY), glm::length(axisZ));
            e.half = c->halfExtents();
            e.radius = glm::length(e.half);
            const glm::mat3 rotation(scale.x > 0 ? axisX / scale.x : axisX, scale.y > 0 ? axisY / scale.y : axisY,
                                     scale.z > 0 ? axisZ / scale.z : axisZ);
            e.inverseRotation = glm::transpose(rotation);
        }
        if (e.radius > kGridMax) {
            large_.push_back(static_cast<uint32_t>(entries_.size()));
        } else {
            const CellRange cells = cellsOf(e.centre, e.radius);
            if (cells.x0 <= cells.x1 && cells.z0 <= cells.z1)
                cellCount += static_cast<std::size_t>(cells.x1 - cells.x0 + 1) *
                             static_cast<std::size_t>(cells.z1 - cells.z0 + 1);
        }
        c->gridIndex_ = static_cast<int32_t>(entries_.size());
        hot_.push_back(Hot{e.centre, e.sphere ? e.radius : -e.radius});
        entries_.push_back(e);
    }

    // A table at most half full, grown when a snapshot needs more and
    // otherwise reused as it is: a new generation empties every slot.
    uint32_t size = 16;
    while (size < 2 * cellCount) size *= 2;
    if (slots_.size() < size) slots_.resize(size, Slot{0, 0, 0, 0, 0});
    mask_ = size - 1;
    if (++generation_ == 0) {
        for (Slot& s : slots_) s.generation = 0;
        generation_ = 1;
    }

    // Each small collider once in every bucket its bounding sphere's cells
    // hash to, by a counting sort that keeps entry order in each bucket.
    constexpr uint32_t kNone = ~0u;
    pairs_.clear();
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.radius > kGridMax) continue;
        forCells(cellsOf(e.centre, e.radius), [&](uint32_t b) {
            uint32_t s = homeOf(b, mask_);
            while (slots_[s].generation == generation_ && slots_[s].bucket != b) s = (s + 1) & mask_;
            Slot& slot = slots_[s];
            if (slot.generation != generation_) slot = Slot{b, generation_, 0, 0, kNone};
            if (slot.last == i) return;  // two of its cells share the bucket
            slot.last = i;
            ++slot.end;
            pairs_.push_back(Pair{s, i});
        });
    }
    uint32_t offset = 0;
    for (uint32_t s = 0; s <= mask_; ++s) {
        Slot& slot = slots_[s];
        if (slot.generation != generation_) continue;
        slot.start = offset;
        offset += slot.end;
        slot.end = slot.start;
    }
    cellEntries_.resize(offset);
    for (const Pair& p : pairs_) cellEntries_[slots_[p.slot].end++] = p.entry;

    alive_.assign(entries_.size(), 1);
    stamps_.assign(entries_.size(), 0);
    stamp_ = 0;
}

const OverlapGrid::Slot* OverlapGrid::find(uint32_t bucket) const {
    for (uint32_t s = homeOf(bucket, mask_);; s = (s + 1) & mask_) {
        const Slot& slot = slots_[s];
        if (slot.generation != generation_) return nullptr;
        if (slot.bucket == bucket) return &slot;
    }
}

void OverlapGrid::forget(Collider& c) {
    if (c.gridIndex_ >= 0 && static_cast<std::size_t>(c.gridIndex_) < alive_.size() &&
        entries_[static_cast<std::size_t>(c.gridIndex_)].c == &c)
        alive_[static_cast<std::size_t>(c.gridIndex_)] = 0;
    c.gridIndex_ = -1;
}

bool OverlapGrid::overlaps(uint32_t i, const Vec3& p, float r) const {
    const Hot& h = hot_[i];
    const Vec3 d0 = h.centre - p;
    const float bound = h.radius < 0 ? -h.radius : h.radius;
    const float reach = r + bound;
    // Bounding spheres apart; asked so that a place that is no number
    // touches nothing rather than everything.
    if (!(glm::dot(d0, d0) <= reach * reach)) return false;
    if (h.radius >= 0) return true;  // a sphere: that was exact
    const Entry& e = entries_[i];
    const Vec3 local = e.inverseRotation * (p - e.centre);
    const Vec3 d = local - glm::clamp(local, -e.half, e.half);
    return glm::dot(d, d) <= r * r;
}

std::size_t OverlapGrid::query(const Vec3& p, float r, std::vector<Collider*>& out) {
    const std::size_t before = out.size();
    auto take = [&](uint32_t i) {
        if (alive_[i]) out.push_back(entries_[i].c);  // not disabled or gone since the snapshot
    };
    const double span = (std::floor((p.x + r) / kCell) - std::floor((p.x - r) / kCell) + 1) *
                        (std::floor((p.z + r) / kCell) - std::floor((p.z - r) / kCell) + 1);
    if (span > static_cast<double>(entries_.size())) {
        // A sphere wider than the grid is worth: test everything once.
        for (uint32_t i = 0; i < entries_.size(); ++i)
            if (overlaps(i, p, r)) take(i);
        return out.size() - before;
    }
    const CellRange cells = cellsOf(p, r);
    if (cells.single()) {
        // One bucket holds each entry once: nothing to tell apart.
        if (const Slot* slot = find(bucketOf(cells.x0, 0, cells.z0)))
            for (uint32_t k = slot->start; k < slot->end; ++k)
                if (overlaps(cellEntries_[k], p, r)) take(cellEntries_[k]);
    } else {
        if (++stamp_ == 0) {
            std::fill(stamps_.begin(), stamps_.end(), 0);
            stamp_ = 1;
        }
        forCells(cells, [&](uint32_t b) {
            const Slot* slot = find(b);
            if (!slot) return;
            for (uint32_t k = slot->start; k < slot->end; ++k) {
                const uint32_t i = cellEntries_[k];
                if (stamps_[i] == stamp_) continue;
                stamps_[i] = stamp_;
                if (overlaps(i, p, r)) take(i);
            }
        });
    }
    for (uint32_t i : large_)
        if (overlaps(i, p, r)) take(i);
    return out.size() - before;
}

}  // namespace throng
