#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"

namespace throng {

struct PhysicsWorld::Impl {
    explicit Impl(World& w) : world(w) {}
    World& world;
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    std::vector<Collider*> colliders;
    std::vector<Body*> bodies;
    Stats stats;
};

PhysicsWorld& PhysicsWorld::of(World& w) { return w.ensureSystem<PhysicsWorld>(); }

PhysicsWorld::PhysicsWorld(World& w) : impl_(std::make_unique<Impl>(w)) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::setGravity(const Vec3& g) { impl_->gravity = g; }
const PhysicsWorld::Stats& PhysicsWorld::stats() const { return impl_->stats; }

void PhysicsWorld::addCollider(Collider& c) {
    if (c.physicsIndex_ >= 0) return;
    c.physicsIndex_ = static_cast<int32_t>(impl_->colliders.size());
    impl_->colliders.push_back(&c);
    impl_->stats.colliders = impl_->colliders.size();
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (c.physicsIndex_ < 0) return;
    auto& v = impl_->colliders;
    v.erase(v.begin() + c.physicsIndex_);
    for (std::size_t i = static_cast<std::size_t>(c.physicsIndex_); i < v.size(); ++i)
        v[i]->physicsIndex_ = static_cast<int32_t>(i);
    c.physicsIndex_ = -1;
    impl_->stats.colliders = v.size();
}

void PhysicsWorld::addBody(Body& b) {
    if (b.physicsIndex_ >= 0) return;
    b.physicsIndex_ = static_cast<int32_t>(impl_->bodies.size());
    impl_->bodies.push_back(&b);
    impl_->stats.bodies = impl_->bodies.size();
}

void PhysicsWorld::removeBody(Body& b) {
    if (b.physicsIndex_ < 0) return;
    auto& v = impl_->bodies;
    v.erase(v.begin() + b.physicsIndex_);
    for (std::size_t i = static_cast<std::size_t>(b.physicsIndex_); i < v.size(); ++i)
        v[i]->physicsIndex_ = static_cast<int32_t>(i);
    b.physicsIndex_ = -1;
    impl_->stats.bodies = v.size();
}

namespace {
bool sphereOverlaps(const Collider& c, const Vec3& p, float r) {
    switch (c.shape()) {
        case Collider::Shape::Sphere: {
            const float rr = r + c.worldRadius();
            const Vec3 d = c.worldCenter() - p;
            return glm::dot(d, d) <= rr * rr;
        }
        case Collider::Shape::Box:
        case Collider::Shape::Mesh: {
            const Vec3 h = c.halfExtents();
            const Vec3 local = glm::inverse(c.object().rotation()) * (p - c.worldCenter());
            const Vec3 q = glm::clamp(local, -h, h);
            const Vec3 d = local - q;
            return glm::dot(d, d) <= r * r;
        }
    }
    return false;
}
}  // namespace

void PhysicsWorld::overlapSphere(const Vec3& centre, float radius, std::vector<Collider*>& out) {
    ++impl_->stats.queries;
    for (Collider* c : impl_->colliders) {
        if (!c->isLive()) continue;
        if (sphereOverlaps(*c, centre, radius)) {
            out.push_back(c);
            ++impl_->stats.queryHits;
        }
    }
}

void PhysicsWorld::physicsStep(float) {}
void PhysicsWorld::dispatchContacts() {}
void PhysicsWorld::onParentChanged(Object&) {}

}  // namespace throng
