#pragma once
// Colliders: sphere, box and mesh shapes with a centre in the object's local
// space, a trigger flag and the component's enabled flag. A collider belongs
// to the body on its own object or its nearest ancestor; with none it is
// static.

#include <array>
#include <initializer_list>
#include <string>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Table.h"

namespace throng {

class Body;
class OverlapGrid;

// The kinds of object a game tells apart among what its colliders meet (a
// runner, a trap, a gate...): a few final component types. A collider asked
// for its roles finds the first component of each type on its object once,
// and again only when the object's component list changes, so code that
// looks at every hit of every query need not scan components each time.
class ColliderRoles {
public:
    static constexpr std::size_t kMax = 8;
    ColliderRoles(std::initializer_list<const TypeInfo*> types);
    std::size_t size() const { return size_; }
    const TypeInfo* type(std::size_t i) const { return types_[i]; }

private:
    std::array<const TypeInfo*, kMax> types_{};
    std::size_t size_ = 0;
};

class Collider : public Component {
public:
    enum class Shape { Sphere, Box, Mesh };

    bool isTrigger = false;
    Vec3 center{0.0f};
    // 0 to 31. Pairs of layers can be kept from touching (PhysicsSettings);
    // the overlap query sees every layer.
    int layer = 0;

    // The body this collider moves with: on its object or the nearest ancestor.
    Body* attachedBody() const;
    virtual Shape shape() const = 0;
    // The centre in world space.
    Vec3 worldCenter() const { return object().transformPoint(center); }
    // Half extents in the object's local space, scaled (box and mesh).
    virtual Vec3 halfExtents() const { return Vec3(0.0f); }
    // The radius in world units (sphere): scaled by the largest axis.
    virtual float worldRadius() const { return 0.0f; }
    // A stable number in the order colliders were made, for fixed orders.
    uint64_t serial() const { return serial_; }
    // The first component of each of the set's types on this collider's
    // object (null where it has none), in the set's order; kept until the
    // object's component list changes or another set is asked.
    const std::array<Component*, ColliderRoles::kMax>& roles(const ColliderRoles& set) const {
        if (rolesSet_ == &set && rolesVersion_ == object().componentsVersion()) return roles_;
        return findRoles(set);
    }

protected:
    Collider();
    void onEnable() override;
    void onDisable() override;

    template <class T>
    static void describeCollider(Table<T>& t) {
        t.setting("isTrigger", &Collider::isTrigger).tooltip("Reports entries, blocks nothing");
        t.setting("center", &Collider::center).tooltip("Centre in the object's local space");
        t.setting("layer", &Collider::layer).tooltip("Collision layer, 0 to 31").range(0, 31);
    }

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorld::Impl;
    friend class OverlapGrid;
    const std::array<Component*, ColliderRoles::kMax>& findRoles(const ColliderRoles& set) const;
    uint64_t serial_ = 0;
    int32_t physicsIndex_ = -1;  // place in the physics world's collider list
    int32_t gridIndex_ = -1;     // place in the query's latest snapshot
    mutable const ColliderRoles* rolesSet_ = nullptr;
    mutable uint64_t rolesVersion_ = 0;
    mutable std::array<Component*, ColliderRoles::kMax> roles_{};
};

class SphereCollider final : public Collider {
    THRONG_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    Shape shape() const override { return Shape::Sphere; }
    float worldRadius() const override;
    static void describe(Table<SphereCollider>& t) {
        describeCollider(t);
        t.setting("radius", &SphereCollider::radius).tooltip("Local units, scaled by the largest axis of the object");
    }
};

class BoxCollider final : public Collider {
    THRONG_COMPONENT(BoxCollider)
public:
    Vec3 size{1.0f};
    Shape shape() const override { return Shape::Box; }
    Vec3 halfExtents() const override;
    static void describe(Table<BoxCollider>& t) {
        describeCollider(t);
        t.setting("size", &BoxCollider::size).tooltip("Edge lengths in local units");
    }
};

class MeshCollider final : public Collider {
    THRONG_COMPONENT(MeshCollider)
public:
    std::string mesh;  // a built-in mesh name ("stairStep", "ramp")
    bool convex = false;
    Vec3 size{1.0f};  // the mesh's extent before the object's scale
    Shape shape() const override { return Shape::Mesh; }
    Vec3 halfExtents() const override;
    static void describe(Table<MeshCollider>& t) {
        describeCollider(t);
        t.setting("mesh", &MeshCollider::mesh).tooltip("The collision mesh");
        t.setting("convex", &MeshCollider::convex);
        t.setting("size", &MeshCollider::size).tooltip("The mesh's extent in local units");
    }
};

// A collider's own size setting (a sphere's radius in x, a box's or a mesh's
// size): with its centre and its object's world matrix it fixes the shape's
// place. The shape is passed in where the caller knows it, so checking an
// unchanged collider makes no virtual call.
inline Vec3 sizeSettingOf(const Collider& c, Collider::Shape shape) {
    switch (shape) {
        case Collider::Shape::Sphere:
            return Vec3(static_cast<const SphereCollider&>(c).radius, 0, 0);
        case Collider::Shape::Box:
            return static_cast<const BoxCollider&>(c).size;
        case Collider::Shape::Mesh:
            return static_cast<const MeshCollider&>(c).size;
    }
    return Vec3(0.0f);
}
inline Vec3 sizeSettingOf(const Collider& c) { return sizeSettingOf(c, c.shape()); }

}  // namespace throng
