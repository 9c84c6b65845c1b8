// Bullet's side of the physics world.
//
// Shape of the mapping:
// - every shape has a Proxy holding its Bullet shape (a unit sphere or box
//   scaled to the collider's world size);
// - a static shape is a Bullet object of its own;
// - a body owns two compounds: the solid shapes in a btRigidBody and the
//   trigger shapes in a separate no-response object that follows the body.
//   A crowd's large trigger sphere under the leader must not push anything.
// - static objects are filtered from pairing with each other, so only pairs
//   with at least one body are ever computed (a collider without a body
//   above it reports nothing, as in the engines level designers know).
// - a sphere against a box, a compound's child or not, is answered exactly
//   by Bullet's sphere-box test rather than its general convex one (GJK),
//   which it uses by default: GJK costs several times more per pair, and on
//   a large box (the ground) its normals lean by some 1e-5, enough to nudge
//   a resting body sideways and to move the moment a contact begins.
// - a pair that pushes nothing (Bullet gives it no response) and whose entry
//   nobody would hear is skipped before its narrow phase, its contacts
//   dropped: a crowd's runners against the triggers and boxes they pass
//   through, when the runners' body and the boxes have no listener. Each
//   compound counts its children heard for trigger and for collision
//   entries, so the test costs the same for one child or thousands.
//
// Each step: places go to Bullet (compound children in one batch, then one
// recalculateLocalAabb per changed compound), Bullet steps once, and the
// manifolds give the touching pairs; those that were not there in the
// previous step are the entries, in key order.

#include "platform/physics/BulletWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/physics/CollisionLayers.h"

namespace throng {

namespace {

btVector3 bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion bt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
btTransform bt(const BulletWorld::Pose& p) { return btTransform(bt(p.rotation), bt(p.position)); }

enum ObjectKind { kStatic = 0, kBodySolid = 1, kBodyTriggers = 2 };
constexpr int kGroupBody = 1;
constexpr int kGroupStatic = 2;

struct BodyRec;

struct Proxy {
    const CollisionLayers* layers = nullptr;
    int layer = 0;
    int index = -1;  // in the shape list
    uint64_t key = 0;
    std::unique_ptr<btCollisionShape> shape;
    BodyRec* body = nullptr;  // null: static or not placed
    bool trigger = false;     // the flag it was placed with
    int child = -1;           // index in the body's compound
    uint32_t heard = kHearsTriggers | kHearsCollisions;
    std::unique_ptr<btCollisionObject> object;  // static only
    btTransform lastStatic;
    btTransform lastChild;  // in the body's frame, as last given to the compound
    Vec3 lastScale{-1.0f};
};

struct BodyRec {
    int index = -1;  // in the body list
    btCompoundShape solid{true, 0};
    btCompoundShape triggers{true, 0};
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCollisionObject> trigObject;
    std::vector<int> solidKids, triggerKids;  // shape indexes, in compound order
    // Children heard, in each compound: [0] for trigger entries, [1] for collision ones.
    int solidHeard[2] = {0, 0}, triggersHeard[2] = {0, 0};
    // Children that are not spheres, in each compound: while a compound has
    // none, its pairs with static shapes take the spheres' own path.
    int solidOthers = 0, triggersOthers = 0;
    bool rbInWorld = false, trigInWorld = false;
    bool solidMoved = false, triggersMoved = false;  // children changed since the last finishBody
    btVector3 syncedOrigin{0, 0, 0};
    std::vector<BodyRec*> ignored;   // bodies it never touches (ignore)
    BulletWorld::BodySettings made;  // the settings its rigid body was made with
};

uint64_t pairKey(uint64_t a, uint64_t b) { return a < b ? (a << 32) | b : (b << 32) | a; }

// Whether the layers of two of our shapes let them touch.
bool proxiesMayTouch(const Proxy* a, const Proxy* b) {
    if (!a || !b) return true;
    return a->layers->collide(a->layer, b->layer);
}

// Bullet asks this for every pair of compound children and other shapes;
// each of our shapes knows its layer, so layers can keep pairs apart.
bool shapesMayTouch(const btCollisionShape* s0, const btCollisionShape* s1) {
    return proxiesMayTouch(static_cast<const Proxy*>(s0->getUserPointer()),
                           static_cast<const Proxy*>(s1->getUserPointer()));
}

// Static shapes pair with bodies only (see the filter groups); here the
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

bool placedAsTriggers(const btCollisionObject* o) {
    if (o->getUserIndex() == kStatic) return static_cast<const Proxy*>(o->getUserPointer())->trigger;
    return o->getUserIndex() == kBodyTriggers;
}

// Whether any shape of the object is heard for this kind of entry (0:
// trigger, 1: collision).
bool heardIn(const btCollisionObject* o, int kind) {
    if (o->getUserIndex() == kStatic)
        return (static_cast<const Proxy*>(o->getUserPointer())->heard &
                (kind == 0 ? kHearsTriggers : kHearsCollisions)) != 0;
    const auto* r = static_cast<const BodyRec*>(o->getUserPointer());
    return (o->getUserIndex() == kBodySolid ? r->solidHeard : r->triggersHeard)[kind] > 0;
}

// Bullet's own pair step, behind the test for pairs nobody needs. A pair's
// response is Bullet's to decide (per object); its entry is a trigger entry
// when either side is placed as a trigger, as collectContacts has it. A
// pair skipped after it was computed loses its contacts, as a pair whose
// bounds part does.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!dispatcher.needsResponse(o0, o1)) {
        const int kind = placedAsTriggers(o0) || placedAsTriggers(o1) ? 0 : 1;
        if (!heardIn(o0, kind) && !heardIn(o1, kind)) {
            if (pair.m_algorithm) {
                pair.m_algorithm->~btCollisionAlgorithm();
                dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
                pair.m_algorithm = nullptr;
            }
            return;
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Bullet's sphere-box test: the closest point of the box (its margin
// included) to the sphere's centre, or, for a centre inside the box, the way
// out through the nearest face; false when the sphere is farther off than
// `reach`. `half` is the box's half extents without its margin.
bool sphereBoxDistance(const btVector3& half, btScalar margin, const btTransform& boxWorld, const btVector3& centre,
                       btScalar radius, btScalar reach, btVector3& pointOnBox, btVector3& normal, btScalar& depth) {
    const btVector3 rel = boxWorld.invXform(centre);
    btVector3 closest = rel;
    closest.setX(btMax(-half.getX(), btMin(half.getX(), closest.getX())));
    closest.setY(btMax(-half.getY(), btMin(half.getY(), closest.getY())));
    closest.setZ(btMax(-half.getZ(), btMin(half.getZ(), closest.getZ())));
    const btScalar touching = radius + margin;
    const btScalar within = touching + reach;
    normal = rel - closest;
    const btScalar d2 = normal.length2();
    if (d2 > within * within) return false;
    btScalar distance;
    if (d2 <= SIMD_EPSILON) {
        // The centre is inside the box: out through the nearest face.
        btScalar least = half.getX() - rel.getX();
        closest = rel;
        closest.setX(half.getX());
        normal.setValue(1, 0, 0);
        const auto face = [&](btScalar gap, int axis, btScalar sign) {
            if (gap >= least) return;
            least = gap;
            closest = rel;
            closest[axis] = sign * half[axis];
            normal.setValue(0, 0, 0);
            normal[axis] = sign;
        };
        face(half.getX() + rel.getX(), 0, -1);
        face(half.getY() - rel.getY(), 1, 1);
        face(half.getY() + rel.getY(), 1, -1);
        face(half.getZ() - rel.getZ(), 2, 1);
        face(half.getZ() + rel.getZ(), 2, -1);
        distance = -least;
    } else {
        distance = normal.length();
        normal /= distance;
    }
    pointOnBox = boxWorld(closest + normal * margin);
    normal = boxWorld.getBasis() * normal;
    depth = distance - touching;
    return true;
}

// A body's compound of spheres against a static box, the crowd on the ground
// and the tower on the stairs. Bullet's compound path makes a wrapper, an
// algorithm and a bounds test for each child and reaches each through
// virtual calls; this path does the same work in one loop with the same
// numbers in the same order: the children's manifolds refreshed, the
// children whose bounds in the compound's tree meet the box's visited in the
// tree's order, each given a manifold the first time and tested as Bullet's
// sphere-box test does it (the box's margin included), then the manifolds
// of children whose bounds left the box's released in the children's
// order, and all of them released when a child comes or goes. The contacts
// are the very points Bullet's compound path would make.
class SpheresOnStatic final : public btActivatingCollisionAlgorithm {
public:
    SpheresOnStatic(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                    const btCollisionObjectWrapper* w1, bool compoundFirst)
        : btActivatingCollisionAlgorithm(ci, w0, w1), compoundFirst_(compoundFirst) {}
    ~SpheresOnStatic() override { releaseAll(); }

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo&, btManifoldResult* out) override {
        const btCollisionObjectWrapper* cw = compoundFirst_ ? w0 : w1;
        const btCollisionObjectWrapper* ow = compoundFirst_ ? w1 : w0;
        const auto* compound = static_cast<const btCompoundShape*>(cw->getCollisionShape());
        const auto* box = static_cast<const btBoxShape*>(ow->getCollisionShape());
        const int n = compound->getNumChildShapes();
        if (compound->getUpdateRevision() != revision_ || static_cast<int>(manifolds_.size()) != n) {
            releaseAll();
            manifolds_.assign(static_cast<std::size_t>(n), nullptr);
            verdicts_.assign(static_cast<std::size_t>(n), 0);
            revision_ = compound->getUpdateRevision();
        }
        if (n == 0) return;
        for (btPersistentManifold* m : manifolds_)
            if (m && m->getNumContacts()) {
                out->setPersistentManifold(m);
                out->refreshContactPoints();
                out->setPersistentManifold(nullptr);
            }
        const btTransform& at = cw->getWorldTransform();
        const btTransform& boxAt = ow->getWorldTransform();
        box->getAabb(boxAt, boxMin_, boxMax_);
        ++pass_;
        const Step step{*compound,
                        at,
                        boxAt,
                        box->getHalfExtentsWithoutMargin(),
                        box->getMargin(),
                        static_cast<const Proxy*>(box->getUserPointer()),
                        cw->getCollisionObject(),
                        ow->getCollisionObject(),
                        out};
        if (const btDbvt* tree = compound->getDynamicAabbTree()) {
            btVector3 localMin, localMax;
            box->getAabb(at.inverse() * boxAt, localMin, localMax);
            const ATTRIBUTE_ALIGNED16(btDbvtVolume) bounds = btDbvtVolume::FromMM(localMin, localMax);
            walk(*tree, bounds, [&](int i) { child(step, i); });
        } else {
            for (int i = 0; i < n; ++i) child(step, i);
        }
        for (int i = 0; i < n; ++i) {
            btPersistentManifold*& m = manifolds_[static_cast<std::size_t>(i)];
            if (m && !stillNear(*compound, at, i)) release(m);
        }
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        for (btPersistentManifold* m : manifolds_)
            if (m) manifolds.push_back(m);
    }

private:
    // What every child of the pair shares in one step, read once.
    struct Step {
        const btCompoundShape& compound;
        const btTransform& at;
        const btTransform& boxAt;
        const btVector3& half;  // the box's, without its margin
        btScalar margin;        // the box's
        const Proxy* boxProxy;
        const btCollisionObject* compoundObject;
        const btCollisionObject* boxObject;
        btManifoldResult* out;
    };

    // The leaves of the compound's tree whose bounds meet `bounds`, depth
    // first with the second child first, the order Bullet's own walk of
    // the tree visits them in (it pushes both children and pops the second).
    template <class Leaf>
    void walk(const btDbvt& tree, const btDbvtVolume& bounds, Leaf&& leaf) {
        const btDbvtNode* node = tree.m_root;
        if (!node) return;
        stack_.clear();
        for (;;) {
            if (Intersect(node->volume, bounds)) {
                if (node->isinternal()) {
                    stack_.push_back(node->childs[0]);
                    node = node->childs[1];
                    continue;
                }
                leaf(node->dataAsInt);
            }
            if (stack_.empty()) return;
            node = stack_.back();
            stack_.pop_back();
        }
    }

    // One child of the compound against the box, as Bullet's compound path
    // and its sphere-box algorithm take it.
    void child(const Step& s, int i) {
        const btCollisionShape* shape = s.compound.getChildShape(i);
        if (!proxiesMayTouch(s.boxProxy, static_cast<const Proxy*>(shape->getUserPointer()))) return;
        const auto* sphere = static_cast<const btSphereShape*>(shape);
        const btScalar radius = sphere->getRadius();
        const btVector3 centre = centreOf(s.compound, s.at, i);
        const bool near = nearBox(centre, radius);
        verdicts_[static_cast<std::size_t>(i)] = pass_ << 1 | static_cast<uint64_t>(near);
        if (!near) return;
        btPersistentManifold*& m = manifolds_[static_cast<std::size_t>(i)];
        if (!m) {
            if (!m_dispatcher->needsCollision(s.compoundObject, s.boxObject)) return;
            m = m_dispatcher->getNewManifold(s.compoundObject, s.boxObject);
        }
        if (compoundFirst_)
            s.out->setShapeIdentifiersA(-1, i);
        else
            s.out->setShapeIdentifiersB(-1, i);
        s.out->setPersistentManifold(m);
        btVector3 point, normal;
        btScalar depth;
        if (sphereBoxDistance(s.half, s.margin, s.boxAt, centre, radius, m->getContactBreakingThreshold(), point,
                              normal, depth))
            s.out->addContactPoint(normal, point, depth);
        if (m->getNumContacts()) s.out->refreshContactPoints();
    }

    // A child's centre in the world: the origin of its world transform, all
    // a sphere's bounds and its test read of it.
    static btVector3 centreOf(const btCompoundShape& compound, const btTransform& at, int i) {
        return at(compound.getChildTransform(i).getOrigin());
    }
    // Whether a sphere's bounds (its centre give or take its radius, which
    // is its margin) meet the box's.
    bool nearBox(const btVector3& centre, btScalar radius) const {
        const btVector3 extent(radius, radius, radius);
        return TestAabbAgainstAabb2(centre - extent, centre + extent, boxMin_, boxMax_);
    }
    // Whether a child's bounds still meet the box's after the walk: the
    // answer its visit in this step found, the same numbers, or else worked
    // out now.
    bool stillNear(const btCompoundShape& compound, const btTransform& at, int i) const {
        const uint64_t v = verdicts_[static_cast<std::size_t>(i)];
        if (v >> 1 == pass_) return (v & 1) != 0;
        const auto* sphere = static_cast<const btSphereShape*>(compound.getChildShape(i));
        return nearBox(centreOf(compound, at, i), sphere->getRadius());
    }

    void release(btPersistentManifold*& m) {
        m_dispatcher->releaseManifold(m);
        m = nullptr;
    }
    void releaseAll() {
        for (btPersistentManifold*& m : manifolds_)
            if (m) release(m);
    }

    bool compoundFirst_;
    int revision_ = -1;
    std::vector<btPersistentManifold*> manifolds_;  // each child's, while its bounds meet the box's
    // Each child's bounds test in the latest step that made one: the step's
    // number, shifted, and whether they met the box's.
    std::vector<uint64_t> verdicts_;
    uint64_t pass_ = 0;
    std::vector<const btDbvtNode*> stack_;  // the walk's, kept to spare an allocation a step
    btVector3 boxMin_, boxMax_;
};

bool spheresOnly(const btCollisionObject* o) {
    if (o->getUserIndex() != kBodySolid && o->getUserIndex() != kBodyTriggers) return false;
    const auto* r = static_cast<const BodyRec*>(o->getUserPointer());
    return (o->getUserIndex() == kBodySolid ? r->solidOthers : r->triggersOthers) == 0;
}

// Chooses the spheres' path for a body's compound of spheres against a
// static box, and Bullet's compound path for anything else.
struct SpheresOnStaticCreate : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithmCreateFunc* fallback = nullptr;
    bool compoundFirst = true;
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override {
        const btCollisionObjectWrapper* cw = compoundFirst ? w0 : w1;
        const btCollisionObjectWrapper* ow = compoundFirst ? w1 : w0;
        // Only whole objects: a compound inside a compound is Bullet's.
        const bool whole = cw->getCollisionShape() == cw->getCollisionObject()->getCollisionShape() &&
                           ow->getCollisionShape() == ow->getCollisionObject()->getCollisionShape();
        if (!whole || !spheresOnly(cw->getCollisionObject()) || ow->getCollisionObject()->getUserIndex() != kStatic)
            return fallback->CreateCollisionAlgorithm(ci, w0, w1);
        void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SpheresOnStatic));
        return new (mem) SpheresOnStatic(ci, w0, w1, compoundFirst);
    }
};

}  // namespace

struct BulletWorld::Impl {
    Impl(const CollisionLayers& l, const Bodies& b)
        : layers(l), states(b), dispatcher(&config), dynamics(&dispatcher, &broadphase, &solver, &config) {
        dynamics.setGravity(bt(gravity));
        dynamics.getPairCache()->setOverlapFilterCallback(&filter);
        gCompoundChildShapePairCallback = shapesMayTouch;
        gCompoundCompoundChildShapePairCallback = shapesMayTouch;
        // Bullet keeps its sphere-box test out of its default table; it finds
        // the closest point of the box (its margin included, as GJK has it)
        // in the box's frame and handles a centre inside the box, which is
        // all our unit boxes and uniformly scaled spheres ask of it.
        boxSphere.m_swapped = true;
        dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
        dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
        compoundBox.fallback = config.getCollisionAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
        boxCompound.fallback = config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE);
        boxCompound.compoundFirst = false;
        dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &compoundBox);
        dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &boxCompound);
        dispatcher.setNearCallback(nearCallback);
        // Static objects are asleep to Bullet, so its step leaves their
        // bounds alone; moveStatic updates them when one moves or grows.
        dynamics.setForceUpdateAllAabbs(false);
    }
    ~Impl() {
        for (auto& p : proxies)
            if (p->object) dynamics.removeCollisionObject(p->object.get());
        for (auto& b : bodies) {
            if (b->rbInWorld) dynamics.removeRigidBody(b->rb.get());
            if (b->trigInWorld) dynamics.removeCollisionObject(b->trigObject.get());
        }
    }

    const CollisionLayers& layers;
    const Bodies& states;
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    LayerFilter filter;
    btDefaultCollisionConfiguration config;
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;
    SpheresOnStaticCreate compoundBox, boxCompound;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics;

    std::vector<std::unique_ptr<Proxy>> proxies;   // index = shape
    std::vector<std::unique_ptr<BodyRec>> bodies;  // index = body

    // Pairs touching in the latest step (their keys, sorted), and those that
    // began in it. A touch is a pair's key and its shapes, the lower key first.
    struct Touch {
        uint64_t key;
        int low, high;
    };
    std::vector<uint64_t> touching;
    std::vector<Touch> now;
    std::vector<Entered> entered;
    // The keys the manifolds gave in the step `touching` was made from, in
    // their order, while nothing else has changed `touching` since.
    std::vector<uint64_t> gathered;
    bool gatheredHolds = false;

    Proxy& proxy(int s) { return *proxies[static_cast<std::size_t>(s)]; }
    const Proxy& proxy(int s) const { return *proxies[static_cast<std::size_t>(s)]; }
    BodyRec& body(int b) { return *bodies[static_cast<std::size_t>(b)]; }
    const BodyRec& body(int b) const { return *bodies[static_cast<std::size_t>(b)]; }

    // ------------------------------------------------------------ placement

    void syncBodyTransform(BodyRec& r, const Pose& pose) {
        const btTransform t = bt(pose);
        r.syncedOrigin = t.getOrigin();
        r.rb->setWorldTransform(t);
        r.rb->setInterpolationWorldTransform(t);
        r.trigObject->setWorldTransform(t);
    }

    // A rigid body for the settings; one made for other settings is taken
    // out of the world first and its ignores moved to the new one (Bullet
    // keeps plain pointers to it). Contact pairs come back at the next step.
    void makeRigidBody(BodyRec& r, const BodySettings& b) {
        const std::vector<BodyRec*> ignored = r.ignored;
        if (r.rb) {
            for (BodyRec* other : ignored) setIgnored(r, *other, false);
            r.trigObject->setIgnoreCollisionCheck(r.rb.get(), false);
            if (r.rbInWorld) dynamics.removeRigidBody(r.rb.get());
            r.rbInWorld = false;
        }
        r.made = b;
        const bool dynamic = b.dynamic();
        const float mass = dynamic ? b.mass : 0.0f;
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &r.solid, btVector3(0, 0, 0));
        r.rb = std::make_unique<btRigidBody>(info);
        r.rb->setUserIndex(kBodySolid);
        r.rb->setUserPointer(&r);
        r.rb->setActivationState(DISABLE_DEACTIVATION);
        r.rb->setFriction(0.0f);
        if (!dynamic) r.rb->setCollisionFlags(r.rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (b.freezeRotation) {
            // Nothing turns it, so no gyroscopic torque to work out.
            r.rb->setAngularFactor(0.0f);
            r.rb->setFlags(r.rb->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        }
        r.rb->setLinearFactor(btVector3(b.freezeX ? 0.0f : 1.0f, b.freezeY ? 0.0f : 1.0f, b.freezeZ ? 0.0f : 1.0f));
        if (!b.useGravity) r.rb->setFlags(r.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        if (r.trigObject) {
            r.rb->setIgnoreCollisionCheck(r.trigObject.get(), true);
            r.trigObject->setIgnoreCollisionCheck(r.rb.get(), true);
            for (BodyRec* other : ignored) setIgnored(r, *other, true);
        }
    }

    // Makes the body's objects on first use, again when its settings have
    // changed, and puts each half in the world while it holds shapes, out of
    // it while it holds none.
    void ensureBodyObjects(BodyRec& r) {
        const BodyState state = states.bodyState(r.index);
        const BodySettings& b = state.settings;
        if (r.rb && !(b == r.made)) makeRigidBody(r, b);
        if (!r.rb) {
            makeRigidBody(r, b);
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
        syncBodyTransform(r, state.pose);
        if (!r.solidKids.empty() && !r.rbInWorld) {
            r.solid.recalculateLocalAabb();
            if (b.dynamic()) {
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

    // Whether the scale changed; the shape takes it.
    bool updateScale(Proxy& p, const Vec3& s) {
        if (s == p.lastScale) return false;
        p.lastScale = s;
        p.shape->setLocalScaling(bt(glm::max(s, Vec3(1e-4f))));
        return true;
    }

    // A child's hearing in its compound's counts: +1 as it joins, -1 as it leaves.
    static void countHeard(const Proxy& p, int sign) {
        if (!p.body) return;
        int* counts = p.trigger ? p.body->triggersHeard : p.body->solidHeard;
        if (p.heard & kHearsTriggers) counts[0] += sign;
        if (p.heard & kHearsCollisions) counts[1] += sign;
    }

    // A compound's count of children that are not spheres, +1 as one joins,
    // -1 as it leaves. Crossing zero changes which path its pairs with
    // static shapes take, so Bullet is made to choose again at the next
    // step (their contacts begin anew; the touching pairs are kept here).
    void countOthers(const Proxy& p, int sign) {
        if (!p.body || p.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) return;
        int& others = p.trigger ? p.body->triggersOthers : p.body->solidOthers;
        const bool before = others == 0;
        others += sign;
        if (before == (others == 0)) return;
        btCollisionObject* o = p.trigger ? p.body->trigObject.get() : p.body->rb.get();
        if (o && o->getBroadphaseHandle())
            dynamics.getPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), &dispatcher);
    }

    void unplace(Proxy& p) {
        countHeard(p, -1);
        countOthers(p, -1);
        if (BodyRec* r = p.body) {
            auto& kids = p.trigger ? r->triggerKids : r->solidKids;
            btCompoundShape& compound = p.trigger ? r->triggers : r->solid;
            const int i = p.child;
            // Bullet moves the last child into the freed slot; so do we.
            compound.removeChildShapeByIndex(i);
            kids[static_cast<std::size_t>(i)] = kids.back();
            proxy(kids[static_cast<std::size_t>(i)]).child = i;
            kids.pop_back();
            ensureBodyObjects(*r);
        } else if (p.object) {
            dynamics.removeCollisionObject(p.object.get());
            p.object.reset();
        }
        p.body = nullptr;
        p.child = -1;
    }

    void forgetPairsOf(uint64_t key) {
        std::erase_if(touching, [key](uint64_t pair) { return (pair >> 32) == key || (pair & 0xffffffffu) == key; });
        gatheredHolds = false;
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

    // ------------------------------------------------------------ contacts

    int shapeAt(const btCollisionObject* o, int index) const {
        switch (o->getUserIndex()) {
            case kStatic:
                return static_cast<const Proxy*>(o->getUserPointer())->index;
            case kBodySolid:
            case kBodyTriggers: {
                const auto* r = static_cast<const BodyRec*>(o->getUserPointer());
                const auto& kids = o->getUserIndex() == kBodySolid ? r->solidKids : r->triggerKids;
                if (index < 0 && kids.size() == 1) index = 0;
                if (index < 0 || static_cast<std::size_t>(index) >= kids.size()) return -1;
                return kids[static_cast<std::size_t>(index)];
            }
        }
        return -1;
    }

    // Whether the pairs gathered now are those `touching` was made from, in
    // the same order: then they are the same pairs and none began.
    bool sameAsGathered() const {
        if (!gatheredHolds || gathered.size() != now.size()) return false;
        for (std::size_t i = 0; i < now.size(); ++i)
            if (now[i].key != gathered[i]) return false;
        return true;
    }

    // Every touching point of every manifold, gathered and sorted by key once
    // (a pair has many points, a compound pair many manifolds), then walked
    // beside the previous step's sorted keys. Bullet keeps its manifolds in
    // the same order while the pairs stand, so a step that gathers what the
    // last one did, in its order, has nothing to sort and no entry.
    void collectContacts() {
        now.clear();
        const int n = dispatcher.getNumManifolds();
        for (int m = 0; m < n; ++m) {
            btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
            const btCollisionObject* o0 = man->getBody0();
            const btCollisionObject* o1 = man->getBody1();
            for (int k = 0; k < man->getNumContacts(); ++k) {
                const btManifoldPoint& pt = man->getContactPoint(k);
                if (pt.getDistance() > 0.001f) continue;
                const int a = shapeAt(o0, pt.m_index0);
                const int b = shapeAt(o1, pt.m_index1);
                if (a < 0 || b < 0 || a == b) continue;
                const Proxy& pa = proxy(a);
                const Proxy& pb = proxy(b);
                // Two shapes of one body never report each other.
                if (pa.body && pa.body == pb.body) continue;
                const uint64_t key = pairKey(pa.key, pb.key);
                if (!now.empty() && now.back().key == key) continue;
                now.push_back(pa.key < pb.key ? Touch{key, a, b} : Touch{key, b, a});
            }
        }
        entered.clear();
        if (sameAsGathered()) return;
        gathered.resize(now.size());
        for (std::size_t i = 0; i < now.size(); ++i) gathered[i] = now[i].key;
        gatheredHolds = true;
        std::sort(now.begin(), now.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
        now.erase(std::unique(now.begin(), now.end(), [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                  now.end());
        auto before = touching.begin();
        for (const Touch& t : now) {
            while (before != touching.end() && *before < t.key) ++before;
            if (before != touching.end() && *before == t.key) continue;
            entered.push_back(Entered{t.low, t.high, proxy(t.low).trigger || proxy(t.high).trigger});
        }
        touching.resize(now.size());
        for (std::size_t i = 0; i < now.size(); ++i) touching[i] = now[i].key;
    }
};

BulletWorld::BulletWorld(const CollisionLayers& layers, const Bodies& bodies)
    : impl_(std::make_unique<Impl>(layers, bodies)) {}
BulletWorld::~BulletWorld() = default;

Vec3 BulletWorld::gravity() const { return impl_->gravity; }
void BulletWorld::setGravity(const Vec3& g) {
    impl_->gravity = g;
    impl_->dynamics.setGravity(bt(g));
}

// ---------------------------------------------------------------- shapes

int BulletWorld::addShape(ShapeKind kind, uint64_t key, int layer) {
    auto p = std::make_unique<Proxy>();
    p->layers = &impl_->layers;
    p->layer = layer;
    p->key = key;
    if (kind == ShapeKind::Sphere)
        p->shape = std::make_unique<btSphereShape>(1.0f);
    else
        p->shape = std::make_unique<btBoxShape>(btVector3(1, 1, 1));
    p->shape->setUserPointer(p.get());
    p->index = static_cast<int>(impl_->proxies.size());
    impl_->proxies.push_back(std::move(p));
    return impl_->proxies.back()->index;
}

void BulletWorld::removeShape(int shape) {
    Impl& m = *impl_;
    Proxy& p = m.proxy(shape);
    m.unplace(p);
    m.forgetPairsOf(p.key);
    auto& v = m.proxies;
    const auto i = static_cast<std::size_t>(shape);
    v[i] = std::move(v.back());
    v.pop_back();
    if (i == v.size()) return;
    // The last shape took the freed index: its compound entry follows it.
    Proxy& moved = *v[i];
    moved.index = shape;
    if (moved.body) (moved.trigger ? moved.body->triggerKids : moved.body->solidKids)[moved.child] = shape;
}

void BulletWorld::setLayer(int shape, int layer) { impl_->proxy(shape).layer = layer; }

void BulletWorld::setHeard(int shape, uint32_t contacts) {
    Proxy& p = impl_->proxy(shape);
    contacts &= kHearsTriggers | kHearsCollisions;
    if (contacts == p.heard) return;
    Impl::countHeard(p, -1);
    p.heard = contacts;
    Impl::countHeard(p, +1);
}

void BulletWorld::placeStatic(int shape, bool trigger, const Pose& pose, const Vec3& scale) {
    Proxy& p = impl_->proxy(shape);
    p.trigger = trigger;
    impl_->updateScale(p, scale);
    p.object = std::make_unique<btCollisionObject>();
    p.object->setCollisionShape(p.shape.get());
    p.object->setUserIndex(kStatic);
    p.object->setUserPointer(&p);
    p.object->setActivationState(ISLAND_SLEEPING);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    p.object->setCollisionFlags(flags);
    p.lastStatic = bt(pose);
    p.object->setWorldTransform(p.lastStatic);
    impl_->dynamics.addCollisionObject(p.object.get(), kGroupStatic, kGroupBody);
}

void BulletWorld::placeInBody(int shape, int body, bool trigger, const Pose& pose, const Vec3& scale) {
    Proxy& p = impl_->proxy(shape);
    BodyRec& r = impl_->body(body);
    p.trigger = trigger;
    impl_->updateScale(p, scale);
    p.body = &r;
    auto& kids = trigger ? r.triggerKids : r.solidKids;
    btCompoundShape& compound = trigger ? r.triggers : r.solid;
    p.child = static_cast<int>(kids.size());
    p.lastChild = bt(pose);
    compound.addChildShape(p.lastChild, p.shape.get());
    kids.push_back(shape);
    Impl::countHeard(p, +1);
    impl_->countOthers(p, +1);
    impl_->ensureBodyObjects(r);
}

void BulletWorld::unplace(int shape) { impl_->unplace(impl_->proxy(shape)); }

int BulletWorld::bodyOf(int shape) const {
    const BodyRec* r = impl_->proxy(shape).body;
    return r ? r->index : -1;
}
bool BulletWorld::placedAsTrigger(int shape) const { return impl_->proxy(shape).trigger; }
bool BulletWorld::isStatic(int shape) const { return impl_->proxy(shape).object != nullptr; }

void BulletWorld::moveStatic(int shape, const Pose& pose, const Vec3& scale) {
    Proxy& p = impl_->proxy(shape);
    const bool rescaled = impl_->updateScale(p, scale);
    const btTransform t = bt(pose);
    if (t == p.lastStatic && !rescaled) return;
    p.lastStatic = t;
    p.object->setWorldTransform(t);
    impl_->dynamics.updateSingleAabb(p.object.get());
}

// Children that kept their place in the body (a crowd's ring while its count
// holds) cost nothing; the rest are updated in one batch and each compound's
// bounds recomputed once, in finishBody.
void BulletWorld::moveChild(int shape, const Pose& pose, const Vec3& scale) {
    Proxy& p = impl_->proxy(shape);
    const bool rescaled = impl_->updateScale(p, scale);
    const btTransform t = bt(pose);
    if (t == p.lastChild && !rescaled) return;
    p.lastChild = t;
    BodyRec& r = *p.body;
    (p.trigger ? r.triggers : r.solid).updateChildTransform(p.child, t, false);
    (p.trigger ? r.triggersMoved : r.solidMoved) = true;
}

// ---------------------------------------------------------------- bodies

int BulletWorld::addBody() {
    auto r = std::make_unique<BodyRec>();
    r->index = static_cast<int>(impl_->bodies.size());
    impl_->bodies.push_back(std::move(r));
    impl_->ensureBodyObjects(*impl_->bodies.back());
    return impl_->bodies.back()->index;
}

void BulletWorld::removeBody(int body) {
    Impl& m = *impl_;
    BodyRec& r = m.body(body);
    forgetIgnores(body);
    if (r.rbInWorld) m.dynamics.removeRigidBody(r.rb.get());
    if (r.trigInWorld) m.dynamics.removeCollisionObject(r.trigObject.get());
    auto& v = m.bodies;
    const auto i = static_cast<std::size_t>(body);
    v[i] = std::move(v.back());
    v[i]->index = body;
    v.pop_back();
}

std::span<const int> BulletWorld::shapesIn(int body, bool triggers) const {
    const BodyRec& r = impl_->body(body);
    return triggers ? r.triggerKids : r.solidKids;
}

bool BulletWorld::solving(int body) const { return impl_->body(body).rbInWorld; }

void BulletWorld::ignore(int a, int b) {
    BodyRec& ra = impl_->body(a);
    BodyRec& rb = impl_->body(b);
    if (&ra == &rb) return;
    if (std::find(ra.ignored.begin(), ra.ignored.end(), &rb) != ra.ignored.end()) return;
    ra.ignored.push_back(&rb);
    rb.ignored.push_back(&ra);
    impl_->setIgnored(ra, rb, true);
}

// A body that leaves forgets its ignores on both sides; Bullet keeps plain
// pointers to the other object.
void BulletWorld::forgetIgnores(int body) {
    BodyRec& r = impl_->body(body);
    for (BodyRec* other : r.ignored) {
        impl_->setIgnored(r, *other, false);
        auto& back = other->ignored;
        back.erase(std::remove(back.begin(), back.end(), &r), back.end());
    }
    r.ignored.clear();
}

// ---------------------------------------------------------------- stepping

void BulletWorld::moveBody(int body, const Pose& pose) {
    BodyRec& r = impl_->body(body);
    // Settings changed by code since the body joined take effect now.
    if (!(impl_->states.bodySettings(body) == r.made)) impl_->ensureBodyObjects(r);
    impl_->syncBodyTransform(r, pose);
}

bool BulletWorld::finishBody(int body, const Vec3& velocity, const Vec3& force) {
    BodyRec& r = impl_->body(body);
    if (r.solidMoved) r.solid.recalculateLocalAabb();
    if (r.triggersMoved) r.triggers.recalculateLocalAabb();
    r.solidMoved = r.triggersMoved = false;
    const bool taken = r.rbInWorld;
    if (taken) {
        r.rb->setLinearVelocity(bt(velocity));
        if (force != Vec3(0.0f)) r.rb->applyCentralForce(bt(force));
    }
    // A body's objects never sleep, so the step itself brings their bounds
    // to where they now are before it looks for pairs.
    return taken;
}

void BulletWorld::step(float seconds) { impl_->dynamics.stepSimulation(seconds, 0, seconds); }

bool BulletWorld::solvedMotion(int body, Vec3& moved, Quat& rotation, Vec3& velocity) const {
    const BodyRec& r = impl_->body(body);
    if (!r.rbInWorld || r.rb->isStaticOrKinematicObject()) return false;
    const btTransform& t = r.rb->getWorldTransform();
    // Measured from the place it was given, so a body the solver left alone
    // moves by exactly zero.
    moved = fromBt(t.getOrigin() - r.syncedOrigin);
    rotation = fromBt(t.getRotation());
    velocity = fromBt(r.rb->getLinearVelocity());
    return true;
}

Vec3 BulletWorld::driftAlone(const BodySettings& b, Vec3& velocity, const Vec3& force, float seconds) const {
    if (b.kinematic || b.mass <= 0) return Vec3(0.0f);
    const Vec3 free(b.freezeX ? 0.0f : 1.0f, b.freezeY ? 0.0f : 1.0f, b.freezeZ ? 0.0f : 1.0f);
    const Vec3 acceleration = (b.useGravity ? impl_->gravity : Vec3(0.0f)) + force / b.mass;
    velocity += acceleration * free * seconds;
    return velocity * seconds;
}

void BulletWorld::collectContacts() { impl_->collectContacts(); }
const std::vector<BulletWorld::Entered>& BulletWorld::entered() const { return impl_->entered; }

}  // namespace throng
