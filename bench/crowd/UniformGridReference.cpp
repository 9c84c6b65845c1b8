/*
 * Answers sphere overlap queries from a hashed grid over x and z, with height left to the exact
 * test. A rebuild files each collider in exactly one of three places by its size: the small table,
 * the big table or the huge list. A query reads all three and appends what passes the exact test.
 * A rebuild must come before the first query, and the collider pointers it keeps must stay valid
 * until the next one. Queries write shared stamps although they are const, so they must not run at
 * the same time on one grid.
 */
#include "bench/crowd/UniformGridReference.h"

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"

using throng::Collider;
using throng::Vec3;

namespace bench {

UniformGridReference::UniformGridReference(float queryRadius) : cell_(2.0f * queryRadius), queryRadius_(queryRadius) {}

uint32_t UniformGridReference::bucketOf(int x, int z) const {
    return (static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 83492791u) & mask_;
}

void UniformGridReference::rebuild(const std::vector<Collider*>& colliders) {
    shapes_.clear();
    huge_.clear();
    bigFiled_.clear();
    // A power of two, so that the mask can pick a bucket: 5,000 colliders give 16,384.
    uint32_t buckets = 16;
    while (buckets < 2 * colliders.size()) buckets *= 2;
    mask_ = buckets - 1;
    start_.assign(buckets + 1, 0);
    bigStart_.assign(buckets + 1, 0);
    cellX_.resize(colliders.size());
    cellZ_.resize(colliders.size());

    // With a query radius of 1, cells are 2 wide and reach is 1: an overlapping small centre is at
    // most 2 away, within the 3x3 cells.
    const float reach = cell_ - queryRadius_;
    for (Collider* c : colliders) {
        const throng::Mat4& m = c->object().localToWorld();
        const auto i = static_cast<uint32_t>(shapes_.size());
        Shape s{};
        s.c = c;
        s.centre = Vec3(m * throng::Vec4(c->center, 1.0f));
        s.box = c->shape() != Collider::Shape::Sphere;
        Vec3 extent;  // half extents along the world axes
        if (s.box) {
            const glm::mat3 rotation(glm::normalize(Vec3(m[0])), glm::normalize(Vec3(m[1])),
                                     glm::normalize(Vec3(m[2])));
            s.half = c->halfExtents();
            s.radius = glm::length(s.half);
            s.inverseRotation = glm::transpose(rotation);
            extent =
                glm::abs(rotation[0]) * s.half.x + glm::abs(rotation[1]) * s.half.y + glm::abs(rotation[2]) * s.half.z;
        } else {
            s.radius = c->worldRadius();
            extent = Vec3(s.radius);
        }
        shapes_.push_back(s);
        if (s.radius <= reach) {
            cellX_[i] = cellOf(s.centre.x);
            cellZ_[i] = cellOf(s.centre.z);
            // Counted one slot ahead, so the running sum below yields starts: counts 2, 0, 3
            // become 0, 2, 2, 5.
            ++start_[bucketOf(cellX_[i], cellZ_[i]) + 1];
            continue;
        }
        const int x0 = cellOf(s.centre.x - extent.x), x1 = cellOf(s.centre.x + extent.x);
        const int z0 = cellOf(s.centre.z - extent.z), z1 = cellOf(s.centre.z + extent.z);
        if (static_cast<double>(x1 - x0 + 1) * (z1 - z0 + 1) > 1024) {
            huge_.push_back(i);
            continue;
        }
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) {
                const uint32_t b = bucketOf(x, z);
                bigFiled_.push_back(Filed{b, i});
                ++bigStart_[b + 1];
            }
    }
    for (uint32_t b = 0; b < buckets; ++b) {
        start_[b + 1] += start_[b];
        bigStart_[b + 1] += bigStart_[b];
    }
    order_.resize(start_[buckets]);
    fill_.assign(start_.begin(), start_.end() - 1);
    // Must repeat the size test above: only those shapes were counted and given a cell.
    for (uint32_t i = 0; i < shapes_.size(); ++i)
        if (shapes_[i].radius <= reach) order_[fill_[bucketOf(cellX_[i], cellZ_[i])]++] = i;
    bigOrder_.resize(bigFiled_.size());
    fill_.assign(bigStart_.begin(), bigStart_.end() - 1);
    for (const Filed& f : bigFiled_) bigOrder_[fill_[f.bucket]++] = f.shape;
    // Zero means not yet met, as the first query stamps with 1.
    seen_.assign(shapes_.size(), 0);
    query_ = 0;
}

bool UniformGridReference::overlaps(const Shape& s, const Vec3& p, float r) const {
    if (!s.box) {
        const Vec3 d = s.centre - p;
        const float reach = r + s.radius;
        return glm::dot(d, d) <= reach * reach;
    }
    const Vec3 local = s.inverseRotation * (p - s.centre);
    // The offset from the box's nearest point, zero when the centre is inside: half extents (2.5,
    // 1, 0.25) and local (3, 0, 1) give (0.5, 0, 0.75).
    const Vec3 d = local - glm::clamp(local, -s.half, s.half);
    return glm::dot(d, d) <= r * r;
}

std::size_t UniformGridReference::query(const Vec3& p, float r, std::vector<Collider*>& out) const {
    const std::size_t before = out.size();
    const int cx = cellOf(p.x), cz = cellOf(p.z);
    for (int x = cx - 1; x <= cx + 1; ++x)
        for (int z = cz - 1; z <= cz + 1; ++z) {
            const uint32_t b = bucketOf(x, z);
            for (uint32_t k = start_[b]; k < start_[b + 1]; ++k) {
                const uint32_t i = order_[k];
                // Another cell sharing the bucket: its colliders are met there.
                if (cellX_[i] != x || cellZ_[i] != z) continue;
                if (overlaps(shapes_[i], p, r)) out.push_back(shapes_[i].c);
            }
        }
    ++query_;
    for (int x = cellOf(p.x - r); x <= cellOf(p.x + r); ++x)
        for (int z = cellOf(p.z - r); z <= cellOf(p.z + r); ++z) {
            const uint32_t b = bucketOf(x, z);
            for (uint32_t k = bigStart_[b]; k < bigStart_[b + 1]; ++k) {
                const uint32_t i = bigOrder_[k];
                // A big collider recurs across cells, and even within a bucket its cells share.
                // Stamping before the test also spares repeating a failed one.
                if (seen_[i] == query_) continue;
                seen_[i] = query_;
                if (overlaps(shapes_[i], p, r)) out.push_back(shapes_[i].c);
            }
        }
    for (uint32_t i : huge_)
        if (overlaps(shapes_[i], p, r)) out.push_back(shapes_[i].c);
    return out.size() - before;
}

}  // namespace bench
