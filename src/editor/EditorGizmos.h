#pragma once
// The guide lines of the editor's view, gathered each frame: what the
// components draw themselves (Gizmos::collect: routes, the track spline;
// the selected object's onDrawGizmosSelected, a selected route in the
// selection colour), every enabled collider of the edited scene as its box
// or sphere (lattice volumes, triggers, the ground), and the selection's
// bounds in a highlight. The view adds its handle and spline points.

#include "editor/Geometry.h"
#include "platform/core/World.h"
#include "platform/debug/Gizmos.h"

namespace editor {

namespace colors {
inline constexpr throng::Color kCollider{0.55f, 0.95f, 0.55f, 0.9f};
inline constexpr throng::Color kTrigger{0.55f, 0.95f, 0.55f, 0.45f};
inline constexpr throng::Color kSelection{1.0f, 0.55f, 0.1f, 1.0f};
}  // namespace colors

// The twelve edges of the box `lo`..`hi` placed by `place`, in g's colour.
void addBox(throng::Gizmos& g, const Mat4& place, const Vec3& lo, const Vec3& hi);
void addBox(throng::Gizmos& g, const Bounds& b);

// Every enabled collider on the active objects of `scene`.
void addColliders(const throng::Scene& scene, throng::Gizmos& g);

// The components' own lines, the colliders, and with a selection its own
// selected-gizmos and its bounds (its shapes', or its tree's when it has
// none of its own).
void collectEditorGizmos(throng::World& world, const throng::Scene& scene, throng::Object* selected,
                         throng::Gizmos& into);

}  // namespace editor
