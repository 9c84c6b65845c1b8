/*
 * Turns the scene's state into coloured lines in one Gizmos object that the caller passes in.
 * collectEditorGizmos gathers the components' own lines first, then walks the object tree for
 * colliders, and ends with the selection. The colour is state on that Gizmos object, so each step
 * sets it just before drawing.
 */
#include "editor/EditorGizmos.h"

#include "editor/Picking.h"
#include "platform/physics/Collider.h"
#include "platform/render/LookTable.h"

namespace editor {

using throng::Gizmos;
using throng::Object;

// The bits of a corner's number pick hi or lo for x, y and z: corner 5 (binary 101) is hi.x, lo.y,
// hi.z. Drawing only from the corner whose bit is clear gives each edge once, 8 * 3 / 2 = 12
// lines.
void addBox(Gizmos& g, const Mat4& place, const Vec3& lo, const Vec3& hi) {
    Vec3 c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = Vec3(place * Vec4((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 1.0f));
    // Corners i and j share an edge when their numbers differ in one bit.
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit)) g.line(c[i], c[i | bit]);
}

// An empty box holds the largest float as min and the lowest as max, which must not reach the
// lines.
void addBox(Gizmos& g, const Bounds& b) {
    if (!b.empty()) addBox(g, Mat4(1.0f), b.min, b.max);
}

namespace {

// Stops at an inactive object, which leaves out its whole subtree.
void collidersOf(const Object& o, Gizmos& g) {
    if (!o.activeInHierarchy()) return;
    for (const auto& comp : o.components()) {
        const auto* col = dynamic_cast<const throng::Collider*>(comp.get());
        if (!col || !col->enabled()) continue;
        g.color = col->isTrigger ? colors::kTrigger : colors::kCollider;
        if (const auto* s = dynamic_cast<const throng::SphereCollider*>(col)) {
            g.sphere(s->worldCenter(), s->worldRadius());
        } else {
            // Spheres are handled above, so what is not a box is cast to a mesh collider
            // unchecked. A further shape needs its own branch before this one.
            const Vec3 size = col->shape() == throng::Collider::Shape::Box
                                  ? static_cast<const throng::BoxCollider*>(col)->size
                                  : static_cast<const throng::MeshCollider*>(col)->size;
            addBox(g, o.localToWorld() * throng::placed(col->center, size), Vec3(-0.5f), Vec3(0.5f));
        }
    }
    for (const Object* child : o.children()) collidersOf(*child, g);
}

}  // namespace

void addColliders(const throng::Scene& scene, Gizmos& g) {
    for (const Object* root : scene.roots) collidersOf(*root, g);
}

void collectEditorGizmos(throng::World& world, const throng::Scene& scene, Object* selected, Gizmos& into) {
    Gizmos::collect(world, into);
    addColliders(scene, into);
    if (!selected || !selected->activeInHierarchy()) return;
    Gizmos::collectSelected(*selected, into);
    Bounds b = ownBounds(*selected);
    if (b.empty()) b = treeBounds(*selected);
    // A point (an empty object) still shows where it is.
    if (glm::length(b.size()) < 0.2f) {
        // The centre is taken before the box grows, so both points lie evenly around it: a point
        // at x = 1 becomes 0.9 to 1.1. Adding never shrinks a box.
        const Vec3 c = b.centre();
        b.add(c - Vec3(0.1f));
        b.add(c + Vec3(0.1f));
    }
    into.color = colors::kSelection;
    addBox(into, b);
}

}  // namespace editor
