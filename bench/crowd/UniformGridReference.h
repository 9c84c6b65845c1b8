#pragma once
// The baseline the overlap query is measured against: a plain uniform grid,
// written simply. Cells are as wide as the query (its diameter) over the
// ground plane; each small collider goes by its centre into one cell, so a
// query looks at the 3x3 cells around its own and tests every collider there
// exactly (sphere against sphere or against an oriented box). A collider too
// big for that scan (bounding radius past a cell less the query's radius)
// goes into every cell its box covers, in a second table, which a query
// reads in the cells its own box covers, once per collider; one covering
// more than 1,024 cells is tested by every query. Rebuilt whole each time;
// no order promise, no far-out guards: only what a uniform grid has to do to
// answer the same queries.

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace throng {
class Collider;
}

namespace bench {

class UniformGridReference {
public:
    // Cells sized for queries of `queryRadius`.
    explicit UniformGridReference(float queryRadius);

    // Takes every collider's world place from its world matrix now.
    void rebuild(const std::vector<throng::Collider*>& colliders);
    // Appends the colliders overlapping the sphere (radius at most the one
    // the cells were sized for); returns how many.
    std::size_t query(const throng::Vec3& centre, float radius, std::vector<throng::Collider*>& out) const;

private:
    struct Shape {
        throng::Collider* c;
        throng::Vec3 centre;
        float radius;  // sphere radius, or a box's bounding radius
        bool box;
        glm::mat3 inverseRotation;
        throng::Vec3 half;
    };
    bool overlaps(const Shape& s, const throng::Vec3& p, float r) const;
    uint32_t bucketOf(int x, int z) const;
    int cellOf(float v) const { return static_cast<int>(std::floor(v / cell_)); }

    float cell_;
    float queryRadius_;
    std::vector<Shape> shapes_;
    std::vector<uint32_t> huge_;  // tested by every query
    // Buckets by a counting sort: bucket b of the small table holds
    // order_[start_[b] .. start_[b + 1]), of the big one bigOrder_[bigStart_...].
    uint32_t mask_ = 0;
    std::vector<uint32_t> start_, order_, fill_;
    std::vector<int> cellX_, cellZ_;
    struct Filed {
        uint32_t bucket, shape;
    };
    std::vector<Filed> bigFiled_;
    std::vector<uint32_t> bigStart_, bigOrder_;
    mutable std::vector<uint32_t> seen_;
    mutable uint32_t query_ = 0;
};

}  // namespace bench
