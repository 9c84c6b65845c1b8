// Cloning: a deep copy of an object tree through the component tables.
// The whole copy is built first (no callbacks), then every table field is
// copied with references into the copied tree remapped to the copies, and
// only then do creation and enable callbacks run, parent before children.

#include "platform/core/Assert.h"
#include "platform/core/World.h"
#include "platform/scene/Table.h"

namespace throng {

namespace {
Object& copyTree(World& w, const Object& src, Scene* scene, Object* parent, CloneMap& map, bool isRoot) {
    Object& dst = w.constructObject(src.name(), scene, parent);
    map[&src] = &dst;
    // A template's clones come out active; any other object's keep its flag.
    dst.setActive(isRoot && src.isTemplate() ? true : src.activeSelf());
    dst.setLocalPosition(src.localPosition());
    dst.setLocalRotation(src.localRotation());
    dst.setLocalScale(src.localScale());
    for (const auto& c : src.components()) {
        Component& copy = dst.addComponentOfType(c->type());
        copy.setEnabled(c->enabled());
    }
    for (Object* child : src.children())
        if (!child->isDestroyed()) copyTree(w, *child, scene, &dst, map, false);
    return dst;
}
}  // namespace

Object& World::clone(const Object& original, Object* parent) {
    Object& root = cloneUnstarted(original, parent, parent ? parent->scene() : activeScene_);
    finishConstruction(root);
    return root;
}

Object& World::cloneUnstarted(const Object& original, Object* parent, Scene* scene) {
    THRONG_ASSERT(!original.isDestroyed(), "clone: the original is destroyed");
    CloneMap map;
    Object& root = copyTree(*this, original, scene, parent, map, true);
    for (const auto& [src, dst] : map) {
        const auto& sc = src->components();
        const auto& dc = dst->components();
        for (std::size_t i = 0; i < sc.size(); ++i)
            for (const auto& f : sc[i]->type().fields) f->copy(*dc[i], *sc[i], map);
    }
    return root;
}

}  // namespace throng
