#pragma once
// Guide lines that components draw for level designers (onDrawGizmos). The
// editor and debug overlay draw what is collected here; headless runs may
// collect them for checks.

#include <vector>

#include "platform/core/Math.h"

namespace throng {

class Object;
class World;

class Gizmos {
public:
    struct Line {
        Vec3 from, to;
        Color color;
    };
    Color color{1, 1, 1, 1};
    void line(const Vec3& a, const Vec3& b) { lines_.push_back({a, b, color}); }
    void sphere(const Vec3& centre, float radius, int segments = 24);
    const std::vector<Line>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

    // Calls onDrawGizmos of every live component of the world's loaded scenes.
    static void collect(World& world, Gizmos& into);
    // Calls onDrawGizmosSelected of the live components of `selected`, when
    // it is active.
    static void collectSelected(Object& selected, Gizmos& into);

private:
    std::vector<Line> lines_;
};

}  // namespace throng
