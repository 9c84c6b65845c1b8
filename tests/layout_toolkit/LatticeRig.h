#pragma once
// A lattice object and a template to clone, in a world that plays or is
// only edited.

#include <string>

#include "platform/core/World.h"
#include "platform/scene/Table.h"

namespace throng::test {

template <class Lattice, class Volume>
struct LatticeRig {
    explicit LatticeRig(bool playing = true) {
        world.app().isPlaying = playing;
        Object& crate = world.createObject("Crate");
        crate.setLocalScale(Vec3(2.0f));
        crate.setLocalEulerAngles(Vec3(0, 30, 0));
        crate.setTemplate(true);
        prefab.object = Ref<Object>(&crate);
        Object& o = world.createObject("Lattice");
        volume = &o.addComponent<Volume>();
        lattice = &o.addComponent<Lattice>();
        lattice->Prefab = prefab;
    }
    Object& object() { return lattice->object(); }
    Object& child(std::size_t i) { return *object().child(i); }

    World world;
    Template prefab;
    Volume* volume = nullptr;
    Lattice* lattice = nullptr;
};

}  // namespace throng::test
