/*
 * Carries the steps a lattice run is built from: clearing the last run's objects, cloning a
 * template, drawing random offsets and switching the lattice off afterwards. Objects are reached
 * through references that are tested before use, since one may be gone by then. Child lists are
 * copied before anything in them is destroyed.
 */
#include "layout_toolkit/LatticeSupport.h"

#include "platform/core/World.h"

using namespace throng;

namespace layout_toolkit {

void clearForRun(Component& lattice, std::vector<Ref<Object>>& placed, const Template& prefab) {
    World& world = lattice.world();
    const bool playing = world.app().isPlaying;
    for (const Ref<Object>& ref : placed) {
        Object* o = ref.get();
        if (!o) continue;
        if (playing)
            world.destroy(*o);
        else
            world.destroyImmediate(*o);
    }
    placed.clear();
    // Each child once: the list is copied, as destroying one changes it.
    const std::vector<Ref<Object>> children(lattice.object().children().begin(), lattice.object().children().end());
    for (const Ref<Object>& ref : children)
        if (Object* c = ref.get()) world.destroyImmediate(*c);
    if (!prefab) throw LatticeError(kPrefabMissing);
}

void destroyChildrenAtEndOfFrame(Object& o) {
    // A copy: outside a frame a destruction may take effect at once.
    std::vector<Ref<Object>> children(o.children().begin(), o.children().end());
    for (const Ref<Object>& ref : children)
        if (Object* c = ref.get()) o.world().destroy(*c);
}

Object& cloneUnder(const Template& prefab, Object& parent) {
    Object& clone = parent.world().clone(*prefab.get(), &parent);
    // Attached keeping its world transform: the template's world scale stays.
    const Vec3 want = prefab.get()->lossyScale();
    const Vec3 under = parent.lossyScale();
    Vec3 local(1.0f);
    // World scale is taken as the parent's times the local one, so a template of scale 1 under a
    // parent of 2 gets 0.5. An axis the parent flattens to 0 takes the template's scale, which
    // avoids a division by zero.
    for (int a = 0; a < 3; ++a) local[a] = under[a] != 0.0f ? want[a] / under[a] : want[a];
    clone.setLocalScale(local);
    return clone;
}

Vec3 jitter(Random& random, const Vec3& bound) {
    const float x = random.range(-bound.x, bound.x);
    const float y = random.range(-bound.y, bound.y);
    const float z = random.range(-bound.z, bound.z);
    return {x, y, z};
}

void retireAfterRun(Component& lattice, Collider* volume) {
    // The task runs after this call has returned, so it holds references and not raw pointers:
    // either component may be gone by then.
    Ref<Component> self(&lattice);
    Ref<Collider> box(volume);
    lattice.world().atEndOfFrame([self, box] {
        if (Component* c = self.get()) c->setEnabled(false);
        if (Collider* v = box.get()) v->setEnabled(false);
    });
}

}  // namespace layout_toolkit
