/*
 * Gathers forces for bodies, ties bodies and colliders to their world's PhysicsWorld while
 * enabled, and answers what a collider needs from its object: the body it belongs to, its role
 * components and its scaled size.
 */
#include "platform/physics/Body.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

namespace throng {

void Body::addForce(const Vec3& f, ForceMode mode) {
    // A mass of zero or less counts as 1, which keeps the impulse division finite. With mass 2, a
    // value of 10 adds 10 to force_ as Force, 20 as Acceleration, and changes velocity at once by
    // 5 as Impulse.
    const float m = mass > 0 ? mass : 1.0f;
    switch (mode) {
        case ForceMode::Force:
            force_ += f;
            break;
        case ForceMode::Acceleration:
            force_ += f * m;
            break;
        case ForceMode::Impulse:
            velocity += f / m;
            break;
        case ForceMode::VelocityChange:
            velocity += f;
            break;
    }
}

void Body::onEnable() { PhysicsWorld::of(world()).addBody(*this); }
void Body::onDisable() { PhysicsWorld::of(world()).removeBody(*this); }

namespace {
uint64_t nextSerial = 0;
}

Collider::Collider() : serial_(++nextSerial) {}

Body* Collider::attachedBody() const {
    // The search starts at the collider's own object and passes over bodies that are not live, so
    // the nearest live one wins.
    for (const Object* o = &object(); o; o = o->parent())
        if (Body* b = o->getComponent<Body>(); b && b->isLive()) return b;
    return nullptr;
}

ColliderRoles::ColliderRoles(std::initializer_list<const TypeInfo*> types) {
    THRONG_ASSERT(types.size() <= kMax, "ColliderRoles: too many types");
    for (const TypeInfo* t : types) types_[size_++] = t;
}

const std::array<Component*, ColliderRoles::kMax>& Collider::findRoles(const ColliderRoles& set) const {
    const Object& o = object();
    roles_.fill(nullptr);
    // Types must match exactly, and the first component of a type wins; a role not found stays
    // null. The result refers to roles_, so the next call overwrites it.
    for (const auto& c : o.components())
        for (std::size_t i = 0; i < set.size(); ++i)
            if (!roles_[i] && &c->type() == set.type(i)) roles_[i] = c.get();
    rolesSet_ = &set;
    rolesVersion_ = o.componentsVersion();
    return roles_;
}

void Collider::onEnable() { PhysicsWorld::of(world()).addCollider(*this); }
void Collider::onDisable() { PhysicsWorld::of(world()).removeCollider(*this); }

namespace {
float maxAbs(const Vec3& v) { return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))); }
}  // namespace

// The largest axis decides: radius 0.5 at scale (1, -3, 2) gives 1.5.
float SphereCollider::worldRadius() const { return radius * maxAbs(object().lossyScale()); }
// The absolute value keeps a mirrored object's extents from going negative.
Vec3 BoxCollider::halfExtents() const { return glm::abs(size * object().lossyScale()) * 0.5f; }
Vec3 MeshCollider::halfExtents() const { return glm::abs(size * object().lossyScale()) * 0.5f; }

}  // namespace throng
