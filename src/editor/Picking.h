#pragma once
// What is under a point of the editor's view. An object is as large as
// what it shows and what it collides with: each live MeshRenderer's look
// (its parts' unit shapes placed by the look table and the object's
// transform; a track look as the ribbon along its spline) and each enabled
// collider's box or sphere. A ray meets them as placed boxes, so a turned
// or stretched object is hit where it is drawn, not by a loose box round
// it. The nearest hit wins. Effects (particles) and inactive objects are
// not picked.

#include <functional>
#include <optional>

#include "editor/Geometry.h"
#include "platform/core/World.h"

namespace editor {

// One pickable shape of an object: a box `lo`..`hi` placed by `place`, or
// (radius > 0) a sphere in world space round `place`'s origin.
struct PickShape {
    Mat4 place{1.0f};
    Vec3 lo{-0.5f}, hi{0.5f};
    float radius = 0.0f;
};

// Calls `fn` for each shape of `o` itself (not its children).
void forEachShape(const throng::Object& o, const std::function<void(const PickShape&)>& fn);

// The world box round `o`'s own shapes; empty when it has none.
Bounds ownBounds(const throng::Object& o);
// The same with its active descendants' (a route's waypoints, a parent of
// parts): what framing a selection looks at. Falls back to the objects'
// positions where nothing is drawn.
Bounds treeBounds(const throng::Object& o);
// Where the scene's active objects are, for framing the whole scene: their
// origins and their tracks' control points, not their shapes' extents,
// which a ground far wider than the level would swamp.
Bounds sceneBounds(const throng::Scene& scene);

struct PickHit {
    throng::Object* object = nullptr;
    float distance = 0.0f;
};

// Where `ray` first meets one of `o`'s own shapes.
std::optional<float> hitObject(const Ray& ray, const throng::Object& o);
// The nearest active object of `scene` that `ray` meets.
std::optional<PickHit> pick(const throng::Scene& scene, const Ray& ray);

}  // namespace editor
