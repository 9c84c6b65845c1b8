#pragma once
// Bullet behind a wall: shapes, the compounds of bodies, steps and contacts,
// in plain numbers and glm. It knows nothing of objects or components;
// PhysicsWorld maps the scene's colliders and bodies onto it. No Bullet type
// appears here.
//
// - Shapes and bodies are dense indexes, as in a vector: removing one moves
//   the last into its place (the caller keeps its own lists the same way).
// - A shape is a unit sphere or box scaled to its collider. Placed static,
//   it is a Bullet object of its own that pairs with bodies only; placed in
//   a body, it is a child of one of the body's two compounds: the solid one
//   in a rigid body, or the trigger one in a separate object that follows the
//   body and pushes nothing (Bullet decides contact response per object).
// - A body with no solid shape has no rigid body in Bullet's world; the
//   caller steps it with driftAlone, as Bullet steps a body without contacts.
// - Shapes of layers that do not collide (CollisionLayers) never touch.
// - Pairs that push nothing and that nobody hears are never computed
//   (setHeard).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Math.h"

namespace throng {

class CollisionLayers;

class BulletWorld {
public:
    enum class ShapeKind { Sphere, Box };

    struct Pose {
        Vec3 position{0.0f};
        Quat rotation{1, 0, 0, 0};
    };
    struct BodySettings {
        float mass = 1.0f;
        bool useGravity = true;
        bool kinematic = false;
        bool freezeRotation = false;
        bool freezeX = false, freezeY = false, freezeZ = false;
        bool dynamic() const { return !kinematic && mass > 0; }
        bool operator==(const BodySettings&) const = default;
    };
    // A body's place in the world and what it is, as the caller has it now.
    struct BodyState {
        Pose pose;
        BodySettings settings;
    };
    // Asked whenever a body's compounds change (a shape comes or goes, the
    // body joins) and at each moveBody: Bullet's objects for it are made, put
    // in its world or taken out with the settings and the place the body has
    // at that moment, and made again when its settings have changed.
    class Bodies {
    public:
        virtual BodyState bodyState(int body) const = 0;
        // Its settings alone, asked at each moveBody; one that has its place
        // to compose can answer this without it.
        virtual BodySettings bodySettings(int body) const { return bodyState(body).settings; }

    protected:
        ~Bodies() = default;
    };

    // A pair that began touching in the latest step: shapes by index, the
    // lower key first.
    struct Entered {
        int a, b;
        bool trigger;  // either side placed as a trigger
    };

    BulletWorld(const CollisionLayers& layers, const Bodies& bodies);
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    Vec3 gravity() const;
    void setGravity(const Vec3& g);  // (0, -9.81, 0) by default

    // ---- shapes
    // `key` orders contacts (a collider's serial: unique, below 2^32); the
    // shape is not in the world until placed. Returns its index.
    int addShape(ShapeKind kind, uint64_t key, int layer);
    // Takes the shape out of the world and out of the touching pairs; the
    // last shape moves to its index.
    void removeShape(int shape);
    void setLayer(int shape, int layer);
    // Whether anyone hears this shape's trigger entries and its collision
    // entries (ContactBits; both until told). A pair that pushes nothing (a
    // trigger in it, or neither side dynamic) and whose entry neither side
    // would hear is left out of Bullet's pair work: it never touches, so it
    // never enters. A pair that starts being heard while it touches enters
    // at the next step.
    void setHeard(int shape, uint32_t contacts);
    // Puts an unplaced shape in the world: static where `pose` says, or in
    // a body's compound at `pose` in the body's frame.
    void placeStatic(int shape, bool trigger, const Pose& pose, const Vec3& scale);
    void placeInBody(int shape, int body, bool trigger, const Pose& pose, const Vec3& scale);
    void unplace(int shape);
    int bodyOf(int shape) const;  // -1: static or not placed
    bool placedAsTrigger(int shape) const;
    bool isStatic(int shape) const;
    // Each step, before step(): a static shape's place in the world, a
    // child's in its body. Only a change costs anything.
    void moveStatic(int shape, const Pose& pose, const Vec3& scale);
    void moveChild(int shape, const Pose& pose, const Vec3& scale);

    // ---- bodies
    int addBody();  // its state is asked at once; returns its index
    // The body must hold no shapes; the last body moves to its index.
    void removeBody(int body);
    // Its shapes in compound order, the solid or the trigger ones.
    std::span<const int> shapesIn(int body, bool triggers) const;
    // Bullet solves the body (it has a solid shape).
    bool solving(int body) const;
    // Keeps the two bodies from touching and reporting each other until
    // either is removed or forgetIgnores is called for it.
    void ignore(int a, int b);
    void forgetIgnores(int body);

    // ---- a step, in this order
    // The body's place, then moveChild for its shapes, then finishBody with
    // its velocity and pending force: taken (and true returned) when Bullet
    // solves the body, else left for driftAlone.
    void moveBody(int body, const Pose& pose);
    bool finishBody(int body, const Vec3& velocity, const Vec3& force);
    void step(float seconds);
    // What the solver did to a dynamic body it solves: false for any other.
    // `moved` is the change of place in the step (exactly zero when the
    // solver left it), `rotation` and `velocity` where the step left them.
    bool solvedMotion(int body, Vec3& moved, Quat& rotation, Vec3& velocity) const;
    // Bullet's step for a body it does not solve: gravity (if used) and the
    // force change the velocity off frozen axes, the velocity moves it.
    // Returns the move; kinematic and massless bodies stay as they are.
    Vec3 driftAlone(const BodySettings& settings, Vec3& velocity, const Vec3& force, float seconds) const;
    // The pairs that began touching in the latest step, in key order: valid
    // until the next step or change of shapes.
    void collectContacts();
    const std::vector<Entered>& entered() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace throng
