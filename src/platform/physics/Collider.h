#pragma once
// Colliders: sphere, box and mesh shapes with a centre in the object's local
// space, a trigger flag and the component's enabled flag. A collider belongs
// to the body on its own object or its nearest ancestor; with none it is
// static.

#include <string>

#include "platform/scene/Table.h"

namespace throng {

class Body;

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0.0f};

    // The body this collider moves with: on its object or the nearest ancestor.
    Body* attachedBody() const;

protected:
    template <class T>
    static void describeCollider(Table<T>& t) {
        t.setting("isTrigger", &Collider::isTrigger).tooltip("Reports entries, blocks nothing");
        t.setting("center", &Collider::center).tooltip("Centre in the object's local space");
    }
};

class SphereCollider : public Collider {
    THRONG_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    static void describe(Table<SphereCollider>& t) {
        describeCollider(t);
        t.setting("radius", &SphereCollider::radius).tooltip("Local units, scaled by the largest axis of the object");
    }
};

class BoxCollider : public Collider {
    THRONG_COMPONENT(BoxCollider)
public:
    Vec3 size{1.0f};
    static void describe(Table<BoxCollider>& t) {
        describeCollider(t);
        t.setting("size", &BoxCollider::size).tooltip("Edge lengths in local units");
    }
};

class MeshCollider : public Collider {
    THRONG_COMPONENT(MeshCollider)
public:
    std::string mesh;  // a built-in mesh name ("stairStep", "ramp") or a file under assets/meshes/
    bool convex = false;
    static void describe(Table<MeshCollider>& t) {
        describeCollider(t);
        t.setting("mesh", &MeshCollider::mesh).tooltip("The collision mesh");
        t.setting("convex", &MeshCollider::convex);
    }
};

}  // namespace throng
