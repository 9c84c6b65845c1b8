/*
 * Gathers debug lines from a world's object trees into one flat list. collect() walks down from
 * the roots of each scene and lets live components draw into the given Gizmos, while
 * collectSelected() asks a single object and does not go down to its children. Neither empties the
 * list first, so lines add up until clear() is called.
 */
#include "platform/debug/Gizmos.h"

#include <cmath>

#include "platform/core/World.h"

namespace throng {

void Gizmos::sphere(const Vec3& c, float r, int segments) {
    // Each step adds one chord to three circles, in the XZ, XY and YZ planes: 24 segments make
    // 15-degree steps and 72 lines.
    const float step = 6.2831853f / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        float a = step * static_cast<float>(i), b = step * static_cast<float>(i + 1);
        line(c + Vec3(std::cos(a), 0, std::sin(a)) * r, c + Vec3(std::cos(b), 0, std::sin(b)) * r);
        line(c + Vec3(std::cos(a), std::sin(a), 0) * r, c + Vec3(std::cos(b), std::sin(b), 0) * r);
        line(c + Vec3(0, std::cos(a), std::sin(a)) * r, c + Vec3(0, std::cos(b), std::sin(b)) * r);
    }
}

namespace {
void visit(Object& o, Gizmos& g) {
    // Returning here also skips everything below an inactive object.
    if (!o.activeInHierarchy()) return;
    for (std::size_t i = 0; i < o.components().size(); ++i) {
        Component& c = *o.components()[i];
        if (c.isLive()) World::drawGizmosOf(c, g);
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) visit(*o.child(i), g);
}
}  // namespace

void Gizmos::collect(World& world, Gizmos& into) {
    for (Scene* s : world.scenes())
        for (Object* r : s->roots) visit(*r, into);
}

void Gizmos::collectSelected(Object& selected, Gizmos& into) {
    if (!selected.activeInHierarchy()) return;
    for (std::size_t i = 0; i < selected.components().size(); ++i) {
        Component& c = *selected.components()[i];
        if (c.isLive()) World::drawSelectedGizmosOf(c, into);
    }
}

}  // namespace throng
