/*
 * Turns objects into simple placed shapes and answers both picking and framing questions from
 * them. forEachShape is the common source: it reads an object's enabled components and hands boxes
 * and spheres to a callback, which either grows a Bounds or tests a ray. pick walks the object
 * tree from the scene's roots and keeps the smallest ray distance, while sceneBounds skips the
 * shapes and gathers positions instead. The one state kept between calls is a cache of model
 * boxes, guarded by a mutex and tied to one look table.
 */
#include "editor/Picking.h"

#include <glm/gtc/matrix_transform.hpp>
#include <mutex>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/render/LookTable.h"
#include "platform/render/MeshRenderer.h"
#include "platform/spline/TrackSpline.h"

namespace editor {

using throng::BoxCollider;
using throng::Collider;
using throng::LookTable;
using throng::MeshCollider;
using throng::MeshRenderer;
using throng::Object;
using throng::SphereCollider;
using throng::TrackSpline;

namespace {

// A model's own box, from its mesh, made once per model: a game model's
// shape is only known by building it.
struct ModelBox {
    // The unit cube stands in for a model that has no build function or whose mesh has no
    // vertices, so it can still be picked.
    Vec3 lo{-0.5f}, hi{0.5f};
};

const ModelBox& modelBox(const LookTable& table, int id) {
    static std::mutex guard;
    static const LookTable* of = nullptr;
    static std::vector<std::optional<ModelBox>> boxes;
    const std::lock_guard lock(guard);
    // The cache is keyed by the table's address, so a different table drops the old boxes, whose
    // ids would mean other models. Clearing also ends the life of references handed out earlier,
    // so a caller should copy lo and hi at once, as lookShapes does.
    if (of != &table) {
        of = &table;
        boxes.clear();
    }
    const auto i = static_cast<std::size_t>(id);
    if (boxes.size() <= i) boxes.resize(table.models().size());
    if (!boxes[i]) {
        ModelBox box;
        const throng::Model& m = table.models()[i];
        if (m.build) {
            Bounds b;
            for (const throng::Vertex& v : m.build().vertices) b.add(Vec3(v.p[0], v.p[1], v.p[2]));
            if (!b.empty()) box = {b.min, b.max};
        }
        boxes[i] = box;
    }
    return *boxes[i];
}

// The track ribbon as a box along each piece of its sampled path, as wide
// as the ribbon and a little deep, so it is picked where it is drawn.
void trackShapes(const TrackSpline& spline, const throng::Model& model,
                 const std::function<void(const PickShape&)>& fn) {
    // Asks for 24 samples a segment, so 3 segments ask for 72; the floor of 2 still holds when
    // there are no segments.
    const auto path = spline.samplePath(std::max(2, spline.segmentCount() * 24));
    const float half = std::max(model.trackHalfWidth, 0.05f);
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec3 a = path[i], b = path[i + 1];
        const Vec3 along = b - a;
        const float len = glm::length(along);
        // Coinciding samples have no direction, and dividing by their length would put NaNs into
        // the matrix.
        if (len < 1e-5f) continue;
        const Vec3 z = along / len;
        Vec3 x = glm::cross(Vec3(0, 1, 0), z);
        // A piece running straight up or down is parallel to world up, so the cross product
        // vanishes and a fixed side direction is used.
        if (glm::length(x) < 1e-4f) x = Vec3(1, 0, 0);
        x = glm::normalize(x);
        const Vec3 y = glm::cross(z, x);
        PickShape s;
        // The columns are the piece's side, up and forward directions and its midpoint, raised
        // along its own up by the model's lift. The axes are unit length, so lo and hi below are
        // in world units.
        s.place = Mat4(Vec4(x, 0), Vec4(y, 0), Vec4(z, 0), Vec4((a + b) * 0.5f + y * model.trackLift, 1));
        s.lo = Vec3(-half, -0.1f, -len * 0.5f);
        s.hi = Vec3(half, 0.1f, len * 0.5f);
        fn(s);
    }
}

void lookShapes(const Object& o, const MeshRenderer& mr, const std::function<void(const PickShape&)>& fn) {
    const LookTable& table = LookTable::global();
    const throng::Look& look = table.lookOr(mr.mesh);
    if (look.effect != throng::EffectKind::None) return;
    Mat4 place = o.localToWorld();
    if (look.sizeFromBox)
        if (auto* box = o.getComponent<BoxCollider>()) place = place * throng::placed(box->center, box->size);
    const std::vector<throng::LookPart>* parts = &look.parts;
    std::vector<throng::LookPart> sized;
    if (look.partsForWidth) {
        const BoxCollider* box = o.parent() ? o.parent()->getComponent<BoxCollider>() : nullptr;
        // Parts are rebuilt only for a usable width that differs from the nominal one. `sized` is
        // declared outside this block because `parts` may point into it until the loop ends.
        if (box && box->size.x > 0 && box->size.x != look.nominalWidth) {
            sized = look.partsForWidth(box->size.x);
            parts = &sized;
        }
    }
    for (const throng::LookPart& part : *parts) {
        const throng::Model& model = table.models()[static_cast<std::size_t>(part.model)];
        // A track model follows the spline instead of a mesh box; without a TrackSpline on the
        // same object it gives no shape.
        if (model.track) {
            if (auto* spline = o.getComponent<TrackSpline>()) trackShapes(*spline, model, fn);
            continue;
        }
        const ModelBox& box = modelBox(table, part.model);
        fn({place * part.local, box.lo, box.hi, 0.0f});
    }
}

}  // namespace

// Checks whether components are enabled but not whether the object is active; the tree walks do
// that themselves.
void forEachShape(const Object& o, const std::function<void(const PickShape&)>& fn) {
    for (const auto& comp : o.components()) {
        if (!comp->enabled()) continue;
        if (const auto* mr = dynamic_cast<const MeshRenderer*>(comp.get())) {
            lookShapes(o, *mr, fn);
        } else if (const auto* box = dynamic_cast<const BoxCollider*>(comp.get())) {
            fn({o.localToWorld() * throng::placed(box->center, box->size), Vec3(-0.5f), Vec3(0.5f), 0.0f});
        } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(comp.get())) {
            fn({o.localToWorld() * throng::placed(mesh->center, mesh->size), Vec3(-0.5f), Vec3(0.5f), 0.0f});
        } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(comp.get())) {
            PickShape s;
            s.place = glm::translate(Mat4(1.0f), sphere->worldCenter());
            // The floor keeps the radius above zero, because a radius of 0 marks a shape as a box.
            s.radius = std::max(sphere->worldRadius(), 1e-4f);
            fn(s);
        }
    }
}

Bounds ownBounds(const Object& o) {
    Bounds b;
    forEachShape(o, [&](const PickShape& s) {
        if (s.radius > 0) {
            const Vec3 c(s.place[3]);
            b.add(c - Vec3(s.radius));
            b.add(c + Vec3(s.radius));
        } else {
            b.addPlaced(s.place, s.lo, s.hi);
        }
    });
    return b;
}

Bounds treeBounds(const Object& o) {
    Bounds b = ownBounds(o);
    // The fallback applies at each level, so a child with no shapes still adds its position to the
    // parent's box.
    if (b.empty()) b.add(o.position());
    for (const Object* child : o.children())
        if (child->activeInHierarchy()) b.add(treeBounds(*child));
    return b;
}

namespace {
void addPlaces(const Object& o, Bounds& b) {
    // Returning here leaves out the whole subtree, not just this object.
    if (!o.activeInHierarchy()) return;
    b.add(o.position());
    if (const auto* spline = o.getComponent<TrackSpline>())
        for (const Vec3& p : spline->controlPoints) b.add(o.transformPoint(p));
    for (const Object* child : o.children()) addPlaces(*child, b);
}
}  // namespace

Bounds sceneBounds(const throng::Scene& scene) {
    Bounds b;
    for (const Object* root : scene.roots) addPlaces(*root, b);
    return b;
}

std::optional<float> hitObject(const Ray& ray, const Object& o) {
    std::optional<float> best;
    forEachShape(o, [&](const PickShape& s) {
        const std::optional<float> t =
            s.radius > 0 ? hitSphere(ray, Vec3(s.place[3]), s.radius) : hitPlacedBox(ray, s.place, s.lo, s.hi);
        // Shapes can overlap and come in component order, so each one is tested and the smallest
        // distance kept.
        if (t && (!best || *t < *best)) best = t;
    });
    return best;
}

namespace {
void pickIn(Object& o, const Ray& ray, std::optional<PickHit>& best) {
    if (!o.activeInHierarchy()) return;
    // The strict comparison means that at equal distances the object visited first wins, a parent
    // before its children.
    if (const std::optional<float> t = hitObject(ray, o); t && (!best || *t < best->distance)) best = PickHit{&o, *t};
    for (Object* child : o.children()) pickIn(*child, ray, best);
}
}  // namespace

std::optional<PickHit> pick(const throng::Scene& scene, const Ray& ray) {
    std::optional<PickHit> best;
    for (Object* root : scene.roots) pickIn(*root, ray, best);
    return best;
}

}  // namespace editor
