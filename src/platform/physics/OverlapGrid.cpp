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

// Columns over the ground plane: the game's colliders spread along x and z
// and hardly in height, so height is left to the exact test.
template <class Fn>
void forCells(const Vec3& p, float reach, Fn&& fn) {
    const int x0 = cellOf(p.x - reach), x1 = cellOf(p.x + reach);
    const int z0 = cellOf(p.z - reach), z1 = cellOf(p.z + reach);
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) fn(bucketOf(x, 0, z));
}

}  // namespace

void OverlapGrid::rebuild(const std::vector<Collider*>& colliders) {
    entries_.clear();
    large_.clear();
    hot_.clear();
    for (Collider* c : colliders) {
        // Everything from the world matrix, computed once per collider.
        const Mat4& m = c->object().localToWorld();
        const Vec3 axisX(m[0]), axisY(m[1]), axisZ(m[2]);
        const Vec3 scale(glm::length(axisX), glm::length(axisY), glm::length(axisZ));
        Entry e;
        e.c = c;
        e.centre = Vec3(m * Vec4(c->center, 1.0f));
        e.sphere = c->shape() == Collider::Shape::Sphere;
        if (e.sphere) {
            e.radius = static_cast<const SphereCollider*>(c)->radius * std::max(scale.x, std::max(scale.y, scale.z));
            e.half = Vec3(0.0f);
            e.inverseRotation = glm::mat3(1.0f);
        } else {
            e.half = c->halfExtents();
            e.radius = glm::length(e.half);
            const glm::mat3 rotation(scale.x > 0 ? axisX / scale.x : axisX, scale.y > 0 ? axisY / scale.y : axisY,
                                     scale.z > 0 ? axisZ / scale.z : axisZ);
            e.inverseRotation = glm::transpose(rotation);
        }
        if (e.radius > kGridMax) large_.push_back(static_cast<uint32_t>(entries_.size()));
        c->gridIndex_ = static_cast<int32_t>(entries_.size());
        hot_.push_back(Hot{e.centre, e.sphere ? e.radius : -e.radius});
        entries_.push_back(e);
    }
    // Each small collider in every cell its bounding sphere touches, by a
    // counting sort.
    alive_.assign(entries_.size(), 1);
    bucketStart_.assign(kBuckets + 1, 0);
    for (const Entry& e : entries_)
        if (e.radius <= kGridMax) forCells(e.centre, e.radius, [&](uint32_t b) { ++bucketStart_[b + 1]; });
    for (uint32_t b = 0; b < kBuckets; ++b) bucketStart_[b + 1] += bucketStart_[b];
    cellEntries_.resize(bucketStart_[kBuckets]);
    fill_.assign(bucketStart_.begin(), bucketStart_.end() - 1);
    for (uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].radius <= kGridMax)
            forCells(entries_[i].centre, entries_[i].radius, [&](uint32_t b) { cellEntries_[fill_[b]++] = i; });
    stamps_.assign(entries_.size(), 0);
    stamp_ = 0;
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
    if (++stamp_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0);
        stamp_ = 1;
    }
    const double span = (std::floor((p.x + r) / kCell) - std::floor((p.x - r) / kCell) + 1) *
                        (std::floor((p.z + r) / kCell) - std::floor((p.z - r) / kCell) + 1);
    if (span > static_cast<double>(entries_.size())) {
        // A sphere wider than the grid is worth: test everything once.
        for (uint32_t i = 0; i < entries_.size(); ++i)
            if (overlaps(i, p, r)) take(i);
        return out.size() - before;
    }
    forCells(p, r, [&](uint32_t b) {
        for (uint32_t k = bucketStart_[b]; k < bucketStart_[b + 1]; ++k) {
            const uint32_t i = cellEntries_[k];
            if (stamps_[i] == stamp_) continue;
            stamps_[i] = stamp_;
            if (overlaps(i, p, r)) take(i);
        }
    });
    for (uint32_t i : large_)
        if (overlaps(i, p, r)) take(i);
    return out.size() - before;
}

}  // namespace throng
