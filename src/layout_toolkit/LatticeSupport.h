#pragma once
// What the lattices (OrloGrid, OrloCircle) share: clearing away a previous
// run, cloning the template under the lattice's object, finding the volume
// that shapes the lattice, and stepping aside once the game plays.

#include <stdexcept>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Table.h"

namespace layout_toolkit {

// The toolkit's one message: a run with no template to clone.
inline constexpr const char* kPrefabMissing = "ObjectLattice requires a Prefab assigned.";

struct LatticeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Destroys what the last run placed (at the end of the frame while the game
// plays, at once while the scene is edited; objects already gone are
// skipped), empties the list, then destroys every child of the lattice's
// object at once. Throws LatticeError when there is no prefab, after the
// clearing, so a failed run leaves the object bare.
void clearForRun(throng::Component& lattice, std::vector<throng::Ref<throng::Object>>& placed,
                 const throng::Template& prefab);

// Marks every child of the object for destruction at the end of the frame.
void destroyChildrenAtEndOfFrame(throng::Object& o);

// A clone of the prefab as the last child of `parent`, keeping the
// template's world scale; the caller sets its local position and rotation.
throng::Object& cloneUnder(const throng::Template& prefab, throng::Object& parent);

// The object's first collider if it is a T (kept in `cache`), else none.
template <class T>
T* firstColliderAs(const throng::Object& o, throng::Ref<T>& cache) {
    if (T* c = cache.get()) return c;
    for (const auto& c : o.components()) {
        if (auto* collider = dynamic_cast<throng::Collider*>(c.get())) {
            auto* wanted = dynamic_cast<T*>(collider);
            if (wanted) cache = throng::Ref<T>(wanted);
            return wanted;
        }
    }
    return nullptr;
}

// Adds a T if the object has no collider of that kind: the volume a lattice
// is added with.
template <class T>
void ensureVolume(throng::Object& o) {
    if (!o.getComponent<T>()) o.addComponent<T>();
}

// Three draws, x then y then z, each in [-bound, +bound].
throng::Vec3 jitter(throng::Random& random, const throng::Vec3& bound);

// In play, after a run: the lattice and its volume step out at the end of
// the frame, switched off rather than removed: outside a frame a removal
// is at once, and would free the lattice while its own Run is on the stack.
void retireAfterRun(throng::Component& lattice, throng::Collider* volume);

}  // namespace layout_toolkit
