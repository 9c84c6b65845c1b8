// The physics world on Bullet.
//
// Shape of the mapping:
// - every registered collider has a Proxy holding its Bullet shape (a unit
//   sphere or box scaled to the collider's world size);
// - a collider with no body above it is a static Bullet object of its own;
// - a Body owns two compounds: the solid colliders in a btRigidBody and the
//   trigger colliders in a separate no-response object that follows the
//   body, because Bullet decides contact response per object, not per child.
//   A crowd's large trigger sphere under the leader must not push anything.
//   A body with no solid collider has no rigid body in Bullet's world; it is
//   stepped here, without contacts, so it still falls and moves.
// - static objects are filtered from pairing with each other, so only pairs
//   with at least one body are ever computed (a collider without a body
//   above it reports nothing, as in the engines level designers know).
//
// Each step: scene transforms go to Bullet (compound children in one batch,
// then one recalculateLocalAabb per compound), Bullet steps once, dynamic
// bodies come back to the scene, and the manifolds give the colliding pairs;
// pairs that were not there in the previous step are delivered in serial
// order.
//
// The overlap query does not use Bullet: it asks the OverlapGrid, rebuilt at
// most once per frame or physics step.

#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/OverlapGrid.h"

namespace throng {

namespace {

btVector3 bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion bt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

enum ObjectKind { kStatic = 0, kBodySolid = 1, kBodyTriggers = 2 };
constexpr int kGroupBody = 1;
constexpr int kGroupStatic = 2;

struct BodyRec;

struct Proxy {
    PhysicsWorld* owner = nullptr;
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    BodyRec* body = nullptr;                    // null: static
    bool trigger = false;                       // the flag it was placed with
    int child = -1;                             // index in the body's compound
    std::unique_ptr<btCollisionObject> object;  // static only
    btTransform lastStatic;
    btTransform lastChild;  // in the body's frame, as last given to the compound
    Vec3 lastScale{-1.0f};
};

struct BodyRec {
    Body* body = nullptr;
    btCompoundShape solid{true, 0};
    btCompoundShape triggers{true, 0};
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCollisionObject> trigObject;
    std::vector<Proxy*> solidKids, triggerKids;
    bool rbInWorld = false, trigInWorld = false;
    btVector3 syncedOrigin{0, 0, 0};
    std::vector<BodyRec*> ignored;  // bodies it never touches (ignoreCollisions)
};

btTransform transformOf(const Vec3& pos, const Quat& rot) { return btTransform(bt(rot), bt(pos)); }

// What a collider's shape looks like in Bullet: a unit shape scaled to it.
Vec3 shapeScale(const Collider& c) {
    if (c.shape() == Collider::Shape::Sphere) return Vec3(c.worldRadius());
    return c.halfExtents();
}

uint64_t pairKey(uint64_t a, uint64_t b) { return a < b ? (a << 32) | b : (b << 32) | a; }

// Bullet asks this for every pair of compound children and other shapes;
// each of our shapes knows its collider, so layers can keep pairs apart.
bool shapesMayTouch(const btCollisionShape* s0, const btCollisionShape* s1) {
    const auto* a = static_cast<const Proxy*>(s0->getUserPointer());
    const auto* b = static_cast<const Proxy*>(s1->getUserPointer());
    if (!a || !b) return true;
    return a->owner->layersCollide(a->collider->layer, b->collider->layer);
}

// Static colliders pair with bodies only (see the filter groups); here the
// layers decide for single shapes, which the compound callbacks do not see.
struct LayerFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        if (o0->getCollisionShape()->isCompound() || o1->getCollisionShape()->isCompound()) return true;
        return shapesMayTouch(o0->getCollisionShape(), o1->getCollisionShape());
    }
};

}  // namespace

struct PhysicsWorld::Impl {
    explicit Impl(World& w) : world(w), dispatcher(&config), dynamics(&dispatcher, &broadphase, &solver, &config) {
        dynamics.setGravity(bt(gravity));
        dynamics.getPairCache()->setOverlapFilterCallback(&filter);
        gCompoundChildShapePairCallback = shapesMayTouch;
        gCompoundCompoundChildShapePairCallback = shapesMayTouch;
        for (auto& m : layerMasks) m = ~0u;
    }
    ~Impl() {
        for (auto& p : proxies)
            if (p->object) dynamics.removeCollisionObject(p->object.get());
        for (auto& b : bodies) {
            if (b->rbInWorld) dynamics.removeRigidBody(b->rb.get());
            if (b->trigInWorld) dynamics.removeCollisionObject(b->trigObject.get());
        }
    }

    World& world;
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    uint32_t layerMasks[32];
    LayerFilter filter;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics;

    std::vector<std::unique_ptr<Proxy>> proxies;   // index = collider->physicsIndex_
    std::vector<std::unique_ptr<BodyRec>> bodies;  // index = body->physicsIndex_
    Stats stats;

    // Pairs touching in the latest step, and those that began in it.
    std::set<uint64_t> touching;
    struct Enter {
        Collider* a;
        Collider* b;
        Ref<Collider> aRef, bRef;
        bool trigger;
    };
    std::vector<Enter> entered;
    std::unordered_map<uint64_t, Collider*> bySerial;

    // ---- the overlap query's grid, rebuilt at most once per frame or
    // physics step, or when colliders come or go
    OverlapGrid grid;
    std::vector<Collider*> gridColliders;
    int64_t gridFrame = -1, gridStep = -1;
    uint64_t structureVersion = 0, gridVersion = ~0ull;

    // ------------------------------------------------------------ placement

    BodyRec* recOf(Body* b) {
        return b && b->physicsIndex_ >= 0 ? bodies[static_cast<std::size_t>(b->physicsIndex_)].get() : nullptr;
    }

    void ensureBodyObjects(BodyRec& r) {
        Body& b = *r.body;
        if (!r.rb) {
            const bool dynamic = !b.isKinematic && b.mass > 0;
            const float mass = dynamic ? b.mass : 0.0f;
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &r.solid, btVector3(0, 0, 0));
            r.rb = std::make_unique<btRigidBody>(info);
            r.rb->setUserIndex(kBodySolid);
            r.rb->setUserPointer(&r);
            r.rb->setActivationState(DISABLE_DEACTIVATION);
            r.rb->setFriction(0.0f);
            if (!dynamic) r.rb->setCollisionFlags(r.rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            if (b.freezeRotation) r.rb->setAngularFactor(0.0f);
            r.rb->setLinearFactor(btVector3(b.freezePositionX ? 0.0f : 1.0f, b.freezePositionY ? 0.0f : 1.0f,
                                            b.freezePositionZ ? 0.0f : 1.0f));
            if (!b.useGravity) r.rb->setFlags(r.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            r.trigObject = std::make_unique<btCollisionObject>();
            r.trigObject->setCollisionShape(&r.triggers);
            r.trigObject->setUserIndex(kBodyTriggers);
            r.trigObject->setUserPointer(&r);
            r.trigObject->setActivationState(DISABLE_DEACTIVATION);
            r.trigObject->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                            btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // A body's own two halves never collide: a crowd's contact sphere
            // holds all its runners.
            r.rb->setIgnoreCollisionCheck(r.trigObject.get(), true);
            r.trigObject->setIgnoreCollisionCheck(r.rb.get(), true);
        }
        syncBodyTransform(r);
        if (!r.solidKids.empty() && !r.rbInWorld) {
            r.solid.recalculateLocalAabb();
            if (!b.isKinematic && b.mass > 0) {
                btVector3 inertia(0, 0, 0);
                r.solid.calculateLocalInertia(b.mass, inertia);
                if (b.freezeRotation) inertia = btVector3(0, 0, 0);
                r.rb->setMassProps(b.mass, inertia);
                if (!b.useGravity) r.rb->setFlags(r.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            }
            dynamics.addRigidBody(r.rb.get(), kGroupBody, -1);
            if (!b.useGravity) r.rb->setGravity(btVector3(0, 0, 0));
            r.rbInWorld = true;
        } else if (r.solidKids.empty() && r.rbInWorld) {
            dynamics.removeRigidBody(r.rb.get());
            r.rbInWorld = false;
        }
        if (!r.triggerKids.empty() && !r.trigInWorld) {
            r.triggers.recalculateLocalAabb();
            dynamics.addCollisionObject(r.trigObject.get(), kGroupBody, -1);
            r.trigInWorld = true;
        } else if (r.triggerKids.empty() && r.trigInWorld) {
            dynamics.removeCollisionObject(r.trigObject.get());
            r.trigInWorld = false;
        }
    }

    // The collider's place in its body's frame, composed from the local
    // transforms between them rather than through world matrices, so a child
    // that has not moved in the body gives the same bits every step and its
    // compound entry is left alone.
    btTransform childTransform(const BodyRec& r, const Collider& c) const {
        const Object& body = r.body->object();
        Vec3 p = c.center;
        Quat q(1, 0, 0, 0);
        for (const Object* o = &c.object(); o && o != &body; o = o->parent()) {
            p = o->localRotation() * (o->localScale() * p) + o->localPosition();
            q = o->localRotation() * q;
        }
        p *= body.lossyScale();
        return transformOf(p, q);
    }

    void updateScale(Proxy& p) {
        const Vec3 s = shapeScale(*p.collider);
        if (s == p.lastScale) return;
        p.lastScale = s;
        p.shape->setLocalScaling(bt(glm::max(s, Vec3(1e-4f))));
    }

    void place(Proxy& p) {
        Collider& c = *p.collider;
        p.trigger = c.isTrigger;
        updateScale(p);
        BodyRec* r = recOf(c.attachedBody());
        p.body = r;
        if (r) {
            auto& kids = p.trigger ? r->triggerKids : r->solidKids;
            btCompoundShape& compound = p.trigger ? r->triggers : r->solid;
            p.child = static_cast<int>(kids.size());
            p.lastChild = childTransform(*r, c);
            compound.addChildShape(p.lastChild, p.shape.get());
            kids.push_back(&p);
            ensureBodyObjects(*r);
        } else {
            p.object = std::make_unique<btCollisionObject>();
            p.object->setCollisionShape(p.shape.get());
            p.object->setUserIndex(kStatic);
            p.object->setUserPointer(&p);
            p.object->setActivationState(DISABLE_DEACTIVATION);
            int flags = btCollisionObject::CF_STATIC_OBJECT;
            if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            p.object->setCollisionFlags(flags);
            p.lastStatic = transformOf(c.worldCenter(), c.object().rotation());
            p.object->setWorldTransform(p.lastStatic);
            dynamics.addCollisionObject(p.object.get(), kGroupStatic, kGroupBody);
        }
        ++structureVersion;
    }

    void unplace(Proxy& p) {
        if (BodyRec* r = p.body) {
            auto& kids = p.trigger ? r->triggerKids : r->solidKids;
            btCompoundShape& compound = p.trigger ? r->triggers : r->solid;
            const int i = p.child;
            // Bullet moves the last child into the freed slot; so do we.
            compound.removeChildShapeByIndex(i);
            kids[static_cast<std::size_t>(i)] = kids.back();
            kids[static_cast<std::size_t>(i)]->child = i;
            kids.pop_back();
            ensureBodyObjects(*r);
        } else if (p.object) {
            dynamics.removeCollisionObject(p.object.get());
            p.object.reset();
        }
        p.body = nullptr;
        p.child = -1;
        ++structureVersion;
    }

    void forgetPairsOf(const Collider& c) {
        const uint64_t s = c.serial();
        for (auto it = touching.begin(); it != touching.end();) {
            if ((*it >> 32) == s || (*it & 0xffffffffu) == s)
                it = touching.erase(it);
            else
                ++it;
        }
    }

    void replaceIfMoved(Proxy& p) {
        BodyRec* now = recOf(p.collider->attachedBody());
        if (now == p.body && p.trigger == p.collider->isTrigger) return;
        unplace(p);
        place(p);
    }

    // Both halves of one body against both of the other's, each way, and
    // any pair the broadphase already holds dropped with its contacts (Bullet
    // skips an ignored pair's narrow phase but would keep an old manifold).
    void setIgnored(BodyRec& a, BodyRec& b, bool ignore) {
        btCollisionObject* as[2] = {a.rb.get(), a.trigObject.get()};
        btCollisionObject* bs[2] = {b.rb.get(), b.trigObject.get()};
        btOverlappingPairCache* pairs = dynamics.getPairCache();
        for (btCollisionObject* x : as)
            for (btCollisionObject* y : bs) {
                x->setIgnoreCollisionCheck(y, ignore);
                y->setIgnoreCollisionCheck(x, ignore);
                if (ignore && x->getBroadphaseHandle() && y->getBroadphaseHandle())
                    pairs->removeOverlappingPair(x->getBroadphaseHandle(), y->getBroadphaseHandle(), &dispatcher);
            }
    }

    // A body that leaves forgets its ignores on both sides; Bullet keeps
    // plain pointers to the other object.
    void dropIgnores(BodyRec& r) {
        for (BodyRec* other : r.ignored) {
            setIgnored(r, *other, false);
            auto& back = other->ignored;
            back.erase(std::remove(back.begin(), back.end(), &r), back.end());
        }
        r.ignored.clear();
    }

    // ------------------------------------------------------------ stepping

    void syncBodyTransform(BodyRec& r) {
        const Object& o = r.body->object();
        const btTransform t = transformOf(o.position(), o.rotation());
        r.syncedOrigin = t.getOrigin();
        r.rb->setWorldTransform(t);
        r.rb->setInterpolationWorldTransform(t);
        r.trigObject->setWorldTransform(t);
    }

    void syncToBullet() {
        for (auto& rp : bodies) {
            BodyRec& r = *rp;
            if (!r.rb) continue;
            syncBodyTransform(r);
            Body& b = *r.body;
            for (int pass = 0; pass < 2; ++pass) {
                auto& kids = pass ? r.triggerKids : r.solidKids;
                btCompoundShape& compound = pass ? r.triggers : r.solid;
                bool changed = false;
                // Children that kept their place in the body (a crowd's ring
                // while its count holds) cost nothing; the rest are updated in
                // one batch and the bounds recomputed once.
                for (std::size_t i = 0; i < kids.size(); ++i) {
                    Proxy& kid = *kids[i];
                    const Vec3 scaleBefore = kid.lastScale;
                    updateScale(kid);
                    const btTransform t = childTransform(r, *kid.collider);
                    if (t == kid.lastChild && kid.lastScale == scaleBefore) continue;
                    kid.lastChild = t;
                    compound.updateChildTransform(static_cast<int>(i), t, false);
                    changed = true;
                }
                if (changed) compound.recalculateLocalAabb();
            }
            if (r.rbInWorld) {
                r.rb->setLinearVelocity(bt(b.velocity));
                const Vec3 f = b.pendingForce();
                if (f != Vec3(0.0f)) r.rb->applyCentralForce(bt(f));
                b.clearPendingForce();
                dynamics.updateSingleAabb(r.rb.get());
            }
            if (r.trigInWorld) dynamics.updateSingleAabb(r.trigObject.get());
        }
        for (std::size_t i = 0; i < proxies.size(); ++i) {
            Proxy& p = *proxies[i];
            // A collider switched between trigger and solid moves between compounds.
            if (p.trigger != p.collider->isTrigger) replaceIfMoved(p);
            if (!p.object) continue;
            updateScale(p);
            const btTransform t = transformOf(p.collider->worldCenter(), p.collider->object().rotation());
            if (t == p.lastStatic) continue;
            p.lastStatic = t;
            p.object->setWorldTransform(t);
            dynamics.updateSingleAabb(p.object.get());
        }
    }

    // Moves the object by a world-space change, as a change of its local
    // position, so a body left where it was keeps its exact position.
    static void moveBy(Object& o, const Vec3& worldDelta) {
        Vec3 local = worldDelta;
        if (const Object* parent = o.parent()) local = glm::inverse(glm::mat3(parent->localToWorld())) * local;
        o.setLocalPosition(o.localPosition() + local);
    }

    // A dynamic body with no solid collider is not in Bullet's world (there
    // is no shape to solve), yet it falls and drifts all the same: the step
    // Bullet takes for its bodies, without contacts. Gravity and forces are
    // kept off frozen axes, as Bullet's linear factor keeps them.
    void integrateAlone(BodyRec& r, float step) {
        Body& b = *r.body;
        const Vec3 force = b.pendingForce();
        b.clearPendingForce();
        if (b.isKinematic || b.mass <= 0) return;
        const Vec3 free(b.freezePositionX ? 0.0f : 1.0f, b.freezePositionY ? 0.0f : 1.0f,
                        b.freezePositionZ ? 0.0f : 1.0f);
        const Vec3 acceleration = (b.useGravity ? gravity : Vec3(0.0f)) + force / b.mass;
        b.velocity += acceleration * free * step;
        const Vec3 moved = b.velocity * step;
        if (moved != Vec3(0.0f)) moveBy(b.object(), moved);
    }

    void syncFromBullet(float step) {
        for (auto& rp : bodies) {
            BodyRec& r = *rp;
            if (!r.rbInWorld) {
                integrateAlone(r, step);
                continue;
            }
            if (r.rb->isStaticOrKinematicObject()) continue;
            Body& b = *r.body;
            Object& o = b.object();
            const btTransform& t = r.rb->getWorldTransform();
            // Only what the solver changed goes back, so a body it left alone
            // keeps its exact local position (no float drift through the
            // parent's inverse).
            const btVector3 moved = t.getOrigin() - r.syncedOrigin;
            if (!moved.isZero()) moveBy(o, fromBt(moved));
            if (!b.freezeRotation) o.setRotation(fromBt(t.getRotation()));
            b.velocity = fromBt(r.rb->getLinearVelocity());
        }
    }

    Collider* colliderAt(const btCollisionObject* o, int index) const {
        switch (o->getUserIndex()) {
            case kStatic:
                return static_cast<const Proxy*>(o->getUserPointer())->collider;
            case kBodySolid:
            case kBodyTriggers: {
                const auto* r = static_cast<const BodyRec*>(o->getUserPointer());
                const auto& kids = o->getUserIndex() == kBodySolid ? r->solidKids : r->triggerKids;
                if (index < 0 && kids.size() == 1) index = 0;
                if (index < 0 || static_cast<std::size_t>(index) >= kids.size()) return nullptr;
                return kids[static_cast<std::size_t>(index)]->collider;
            }
        }
        return nullptr;
    }

    void collectContacts() {
        std::set<uint64_t> now;
        bySerial.clear();
        const int n = dispatcher.getNumManifolds();
        for (int m = 0; m < n; ++m) {
            btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
            const btCollisionObject* o0 = man->getBody0();
            const btCollisionObject* o1 = man->getBody1();
            for (int k = 0; k < man->getNumContacts(); ++k) {
                const btManifoldPoint& pt = man->getContactPoint(k);
                if (pt.getDistance() > 0.001f) continue;
                Collider* a = colliderAt(o0, pt.m_index0);
                Collider* b = colliderAt(o1, pt.m_index1);
                if (!a || !b || a == b) continue;
                // Two colliders of one body never report each other.
                if (a->attachedBody() && a->attachedBody() == b->attachedBody()) continue;
                const uint64_t key = pairKey(a->serial(), b->serial());
                if (now.insert(key).second) {
                    bySerial[a->serial()] = a;
                    bySerial[b->serial()] = b;
                }
            }
        }
        entered.clear();
        for (uint64_t key : now) {
            if (touching.count(key)) continue;
            Collider* a = bySerial[key >> 32];
            Collider* b = bySerial[key & 0xffffffffu];
            entered.push_back(Enter{a, b, Ref<Collider>(a), Ref<Collider>(b), a->isTrigger || b->isTrigger});
        }
        touching.swap(now);
    }

    // ------------------------------------------------------------ query

    void query(const Vec3& p, float r, std::vector<Collider*>& out) {
        const int64_t frame = world.frameCount(), step = world.physicsStepCount();
        if (frame != gridFrame || step != gridStep || structureVersion != gridVersion) {
            gridColliders.clear();
            for (auto& pp : proxies) gridColliders.push_back(pp->collider);
            grid.rebuild(gridColliders);
            gridFrame = frame;
            gridStep = step;
            gridVersion = structureVersion;
        }
        ++stats.queries;
        stats.queryHits += grid.query(p, r, out);
    }
};

namespace {
template <class Fn>
void forCollidersIn(Object& o, Fn&& fn) {
    for (const auto& c : o.components())
        if (auto* col = dynamic_cast<Collider*>(c.get())) fn(*col);
    for (std::size_t i = 0; i < o.childCount(); ++i) forCollidersIn(*o.child(i), fn);
}
}  // namespace

PhysicsWorld& PhysicsWorld::of(World& w) { return w.ensureSystem<PhysicsWorld>(); }

PhysicsWorld::PhysicsWorld(World& w) : impl_(std::make_unique<Impl>(w)) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::setGravity(const Vec3& g) {
    impl_->gravity = g;
    impl_->dynamics.setGravity(bt(g));
}
const PhysicsWorld::Stats& PhysicsWorld::stats() const { return impl_->stats; }

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    auto set = [&](int x, int y) {
        if (collide)
            impl_->layerMasks[x] |= 1u << y;
        else
            impl_->layerMasks[x] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return (impl_->layerMasks[a] >> b) & 1u;
}

void PhysicsWorld::ignoreCollisions(Body& a, Body& b) {
    BodyRec* ra = impl_->recOf(&a);
    BodyRec* rb = impl_->recOf(&b);
    if (!ra || !rb || ra == rb) return;
    if (std::find(ra->ignored.begin(), ra->ignored.end(), rb) != ra->ignored.end()) return;
    ra->ignored.push_back(rb);
    rb->ignored.push_back(ra);
    impl_->setIgnored(*ra, *rb, true);
}

void PhysicsWorld::addCollider(Collider& c) {
    if (c.physicsIndex_ >= 0) return;
    auto p = std::make_unique<Proxy>();
    p->owner = this;
    p->collider = &c;
    if (c.shape() == Collider::Shape::Sphere)
        p->shape = std::make_unique<btSphereShape>(1.0f);
    else
        p->shape = std::make_unique<btBoxShape>(btVector3(1, 1, 1));
    p->shape->setUserPointer(p.get());
    c.physicsIndex_ = static_cast<int32_t>(impl_->proxies.size());
    impl_->proxies.push_back(std::move(p));
    impl_->place(*impl_->proxies.back());
    impl_->stats.colliders = impl_->proxies.size();
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (c.physicsIndex_ < 0) return;
    auto& v = impl_->proxies;
    const auto i = static_cast<std::size_t>(c.physicsIndex_);
    impl_->unplace(*v[i]);
    impl_->forgetPairsOf(c);
    impl_->grid.forget(c);
    v[i] = std::move(v.back());
    v[i]->collider->physicsIndex_ = static_cast<int32_t>(i);
    v.pop_back();
    c.physicsIndex_ = -1;
    impl_->stats.colliders = v.size();
}

void PhysicsWorld::addBody(Body& b) {
    if (b.physicsIndex_ >= 0) return;
    auto r = std::make_unique<BodyRec>();
    r->body = &b;
    b.physicsIndex_ = static_cast<int32_t>(impl_->bodies.size());
    impl_->bodies.push_back(std::move(r));
    impl_->ensureBodyObjects(*impl_->bodies.back());
    // Colliders below it (up to a nearer body) now belong to it.
    forCollidersIn(b.object(), [this](Collider& c) {
        if (c.physicsIndex_ >= 0) impl_->replaceIfMoved(*impl_->proxies[static_cast<std::size_t>(c.physicsIndex_)]);
    });
    impl_->stats.bodies = impl_->bodies.size();
}

void PhysicsWorld::removeBody(Body& b) {
    if (b.physicsIndex_ < 0) return;
    auto& v = impl_->bodies;
    const auto i = static_cast<std::size_t>(b.physicsIndex_);
    BodyRec& r = *v[i];
    impl_->dropIgnores(r);
    std::vector<Proxy*> kids = r.solidKids;
    kids.insert(kids.end(), r.triggerKids.begin(), r.triggerKids.end());
    for (Proxy* p : kids) impl_->unplace(*p);
    if (r.rbInWorld) impl_->dynamics.removeRigidBody(r.rb.get());
    if (r.trigInWorld) impl_->dynamics.removeCollisionObject(r.trigObject.get());
    v[i] = std::move(v.back());
    v[i]->body->physicsIndex_ = static_cast<int32_t>(i);
    v.pop_back();
    b.physicsIndex_ = -1;
    for (Proxy* p : kids) impl_->place(*p);
    impl_->stats.bodies = v.size();
}

// A detached child leaves its old compound at once.
void PhysicsWorld::onParentChanged(Object& o) {
    forCollidersIn(o, [this](Collider& c) {
        if (c.physicsIndex_ >= 0) impl_->replaceIfMoved(*impl_->proxies[static_cast<std::size_t>(c.physicsIndex_)]);
    });
}

void PhysicsWorld::overlapSphere(const Vec3& centre, float radius, std::vector<Collider*>& out) {
    impl_->query(centre, radius, out);
}

void PhysicsWorld::physicsStep(float step) {
    Impl& m = *impl_;
    m.syncToBullet();
    m.dynamics.stepSimulation(step, 0, step);
    m.syncFromBullet(step);
    m.collectContacts();
}

void PhysicsWorld::dispatchContacts() {
    Impl& m = *impl_;
    std::vector<Impl::Enter> batch;
    batch.swap(m.entered);
    // Each side hears of the other: the collider's own object and its body's
    // object, once each.
    auto deliver = [](Collider& self, Collider& other, bool trigger) {
        Object* targets[2] = {&self.object(), nullptr};
        if (Body* b = self.attachedBody(); b && &b->object() != &self.object()) targets[1] = &b->object();
        for (Object* t : targets) {
            if (!t) continue;
            std::vector<Component*> comps;
            for (const auto& c : t->components()) comps.push_back(c.get());
            for (Component* c : comps) {
                if (!c->isLive()) continue;
                if (trigger)
                    World::triggerEnter(*c, other);
                else
                    World::collisionEnter(*c, other);
            }
        }
    };
    for (auto& e : batch) {
        // Either side may have gone in an earlier callback of this batch.
        if (!e.aRef || !e.bRef) continue;
        deliver(*e.a, *e.b, e.trigger);
        if (!e.aRef || !e.bRef) continue;
        deliver(*e.b, *e.a, e.trigger);
    }
}

}  // namespace throng
