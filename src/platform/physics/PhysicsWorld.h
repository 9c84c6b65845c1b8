#pragma once
// The physics facility of a world: colliders and bodies on Bullet, contacts
// delivered as trigger-enter and collision-enter callbacks, and the sphere
// overlap query the crowds ask every frame.
//
// - A collider belongs to the body on its own object or its nearest
//   ancestor, as one compound that moves with that body and reports its
//   contacts to it. A collider with no body above it is static.
// - Detaching an object takes its colliders out of their old compound at
//   once; disabling or destroying a collider removes it by the next step.
// - Each step: transforms go from the scene to Bullet, the world steps,
//   dynamic bodies' transforms come back, and the pairs that began touching
//   in this step are delivered (dispatchContacts), in a fixed order.
// - Callbacks reach the components of the collider's own object and of its
//   body's object, with the other collider as argument.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/World.h"

namespace throng {

class Body;
class Collider;

class PhysicsWorld final : public FrameSystem {
public:
    // The world's physics, made on first use.
    static PhysicsWorld& of(World& w);

    explicit PhysicsWorld(World& w);
    ~PhysicsWorld() override;

    Vec3 gravity() const;
    void setGravity(const Vec3& g);  // (0, -9.81, 0) by default
    // Whether colliders of layers a and b touch (contacts and trigger
    // entries); all pairs do by default.
    void setLayersCollide(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;
    // Keeps two bodies, every collider of each, from touching and from
    // reporting each other, until either leaves the physics world (disabled
    // or destroyed). A runner cut off a tower drops through the tower it left.
    void ignoreCollisions(Body& a, Body& b);

    // Every enabled collider that overlaps the sphere, triggers included, in
    // a fixed order for the same scene. Appends to `out`. The answer comes
    // from a snapshot of the colliders' places taken at the first query of
    // each frame or physics step, and again when colliders come or go.
    void overlapSphere(const Vec3& centre, float radius, std::vector<Collider*>& out);
    std::vector<Collider*> overlapSphere(const Vec3& centre, float radius) {
        std::vector<Collider*> out;
        overlapSphere(centre, radius, out);
        return out;
    }
    // The same query keeping only the colliders whose tag has a bit of
    // `tags`: exactly those of the full answer, in its order, for a fraction
    // of its cost when few colliders are tagged. Tags are given by the
    // world's tagger (none: every tag is 0) from the components on a
    // collider's object, read once and again when that object's component
    // list changes, even after the snapshot (places stay the snapshot's),
    // so a tag never lags its components; settings the tagger reads are
    // assumed not to change. A world whose queries all carry tags never
    // files its untagged colliders.
    using QueryTagger = uint32_t (*)(const Collider&);
    void setQueryTags(QueryTagger tagger);
    void overlapSphere(const Vec3& centre, float radius, std::vector<Collider*>& out, uint32_t tags);

    // Called by colliders and bodies as they come and go.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(Body& b);
    void removeBody(Body& b);

    // Counters for tests and benchmarks: queries asked, with tags or not,
    // and the colliders they answered (for a query with tags, only those it
    // kept).
    struct Stats {
        std::size_t colliders = 0, bodies = 0, queries = 0, queryHits = 0;
    };
    const Stats& stats() const;

    void physicsStep(float step) override;
    void dispatchContacts() override;
    void onParentChanged(Object& o) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace throng
