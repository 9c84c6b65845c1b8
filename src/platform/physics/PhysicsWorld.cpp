// The physics facility: the scene's colliders and bodies mapped onto two
// units that know nothing of objects.
//
// - BulletWorld holds the shapes, the bodies' compounds, the steps and the
//   contacts. Its shape and body indexes are the colliders' and bodies'
//   places in the lists here, kept the same way (the last moves into a
//   freed place), so no lookup stands between them.
// - OverlapGrid answers the overlap query from a snapshot of the colliders,
//   rebuilt at most once per frame or physics step, with their tags.
//
// What is decided here: which body a collider belongs to (its own or the
// nearest ancestor's, as it stands now), where each shape is (a collider's
// place in its body's frame, composed from local transforms), what goes back
// to the scene after a step, who hears of a contact, and when the grid's
// snapshot is stale.

#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/core/ComponentChanges.h"
#include "platform/physics/Body.h"
#include "platform/physics/BulletWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/CollisionLayers.h"
#include "platform/physics/OverlapGrid.h"

namespace throng {

namespace {

using Pose = BulletWorld::Pose;

// What a collider's shape looks like in Bullet: a unit shape scaled to it.
Vec3 shapeScale(const Collider& c, Collider::Shape kind) {
    if (kind == Collider::Shape::Sphere) return Vec3(c.worldRadius());
    return c.halfExtents();
}
Vec3 shapeScale(const Collider& c) { return shapeScale(c, c.shape()); }

Pose worldPose(const Collider& c) { return Pose{c.worldCenter(), c.object().rotation()}; }

Pose bodyPose(const Body& b) { return Pose{b.object().position(), b.object().rotation()}; }

// The collider's place in its body's frame, composed from the local
// transforms between them rather than through world matrices, so a child
// that has not moved in the body gives the same bits every step and its
// compound entry is left alone.
Pose poseInBody(const Body& body, const Collider& c) {
    const Object& top = body.object();
    Vec3 p = c.center;
    Quat q(1, 0, 0, 0);
    for (const Object* o = &c.object(); o && o != &top; o = o->parent()) {
        p = o->localRotation() * (o->localScale() * p) + o->localPosition();
        q = o->localRotation() * q;
    }
    p *= top.lossyScale();
    return Pose{p, q};
}

// The contact callbacks an object's components override, enabled or not:
// who would hear a contact delivered to it (dispatchContacts).
uint32_t hearersOn(const Object& o) {
    uint32_t bits = 0;
    for (const auto& c : o.components()) bits |= c->type().contacts;
    return bits;
}

BulletWorld::BodySettings settingsOf(const Body& b) {
    return BulletWorld::BodySettings{
        b.mass, b.useGravity, b.isKinematic, b.freezeRotation, b.freezePositionX, b.freezePositionY, b.freezePositionZ};
}

// Moves the object by a world-space change, as a change of its local
// position, so a body left where it was keeps its exact position.
void moveBy(Object& o, const Vec3& worldDelta) {
    Vec3 local = worldDelta;
    if (const Object* parent = o.parent()) local = glm::inverse(glm::mat3(parent->localToWorld())) * local;
    o.setLocalPosition(o.localPosition() + local);
}

}  // namespace

struct PhysicsWorld::Impl final : BulletWorld::Bodies {
    explicit Impl(World& w) : world(w), bullet(layers, *this) {}

    World& world;
    CollisionLayers layers;
    BulletWorld bullet;
    std::vector<Collider*> colliders;  // index = collider->physicsIndex_ = its shape in `bullet`
    std::vector<Body*> bodies;         // index = body->physicsIndex_ = its body in `bullet`
    // What each shape was last given to Bullet from, by collider index. Most
    // of a level stands still and a crowd's runners keep their places in
    // the leader's body while its count holds: a shape whose place, size
    // and hearers were composed from what is still there would be given the
    // very values Bullet has, so it is not asked again.
    // - A place or a size is composed from the local transforms of a chain
    //   of objects; it holds while the largest stamp on that chain
    //   (Object::localStamp, scaleStamp) is the one it was composed at, and
    //   the collider's centre (for the place) or size setting (for the size)
    //   is as it was. One that is no number never compares equal in Bullet,
    //   so it is composed and passed on every step as before.
    // - Who hears a shape holds while its object's component list and its
    //   body's object's are as they were.
    // - The layer, trigger flag and placement are what Bullet has, so the
    //   per-collider checks need not reach Bullet's records.
    struct ShapeKey {
        uint64_t poseStamp = 0, scaleStamp = 0, components = 0, bodyComponents = 0;
        uint64_t worldVersion = 0;  // a static shape's object's, when its place was last checked
        Vec3 center{0.0f}, size{0.0f};
        Pose pose;
        Vec3 scale{0.0f};
        bool posed = false, scaled = false, heard = false;
        bool placedStatic = false, placedTrigger = false;
        // What stays from one placement to the next.
        Collider::Shape kind = Collider::Shape::Sphere;
        int layer = 0;

        // Nothing composed yet; as placed now (`isStatic`, `trigger`).
        void reset(bool isStatic, bool trigger) {
            const Collider::Shape k = kind;
            const int l = layer;
            *this = ShapeKey{};
            kind = k;
            layer = l;
            placedStatic = isStatic;
            placedTrigger = trigger;
        }
    };
    std::vector<ShapeKey> keys;
    // Who hears a shape is composed from component lists and from where it
    // is placed: while no list changed anywhere (componentListChanges) and
    // no shape was placed, moved between places or removed (structureVersion)
    // since every shape was last asked, each one's holds and none is asked.
    uint64_t heardChanges = ~0ull, heardStructure = ~0ull;
    Stats stats;

    // Pairs that began touching in the latest step, for dispatchContacts.
    struct Enter {
        Collider* a;
        Collider* b;
        Ref<Collider> aRef, bRef;
        bool trigger;
    };
    std::vector<Enter> entered;

    // ---- the overlap query's grid, rebuilt at most once per frame or
    // physics step, or when colliders come or go
    OverlapGrid grid;
    int64_t gridFrame = -1, gridStep = -1;
    uint64_t structureVersion = 0, gridVersion = ~0ull;
    QueryTagger tagger = nullptr;
    // The component-list changes the grid's tags were read at, and whether
    // the tagger changed since.
    uint64_t tagsChanges = 0;
    bool tagsStale = false;

    BulletWorld::BodyState bodyState(int body) const override {
        const Body& b = *bodies[static_cast<std::size_t>(body)];
        return BulletWorld::BodyState{bodyPose(b), settingsOf(b)};
    }
    BulletWorld::BodySettings bodySettings(int body) const override {
        return settingsOf(*bodies[static_cast<std::size_t>(body)]);
    }

    // ------------------------------------------------------------ placement

    // The shape of a collider goes where the collider stands now: into the
    // compound of the body it belongs to, or static.
    void place(int shape) {
        Collider& c = *colliders[static_cast<std::size_t>(shape)];
        const Body* b = c.attachedBody();
        const bool inBody = b && b->physicsIndex_ >= 0;
        if (inBody)
            bullet.placeInBody(shape, b->physicsIndex_, c.isTrigger, poseInBody(*b, c), shapeScale(c));
        else
            bullet.placeStatic(shape, c.isTrigger, worldPose(c), shapeScale(c));
        keys[static_cast<std::size_t>(shape)].reset(!inBody, c.isTrigger);
        ++structureVersion;
    }

    // Bullet keeps the trigger flag it was placed with.
    void unplace(int shape) {
        bullet.unplace(shape);
        ShapeKey& k = keys[static_cast<std::size_t>(shape)];
        k.reset(false, k.placedTrigger);
        ++structureVersion;
    }

    // The largest stamps from `from` up to `to`, `to` excluded (null: to the
    // root): of any local change, and of a change of scale. `to` is an
    // ancestor of `from` or `from` itself.
    struct Stamps {
        uint64_t local = 0, scale = 0;
    };
    static Stamps stampsUp(const Object* from, const Object* to) {
        Stamps s;
        for (const Object* o = from; o != to; o = o->parent()) {
            s.local = std::max(s.local, o->localStamp());
            s.scale = std::max(s.scale, o->scaleStamp());
        }
        return s;
    }

    // A static shape follows its object: its place in the world and its size
    // are composed again only when something on its object's chain to the
    // root, or its own settings, changed since they last were.
    // Its object's world matrix unchanged since (its worldVersion) says so
    // at once; a matrix computed anew from the same local transforms (an
    // ancestor set to where it was) is told by the chain's stamps. Most
    // static shapes stand still, so the check is made where the step walks
    // them and only a change comes here. Settings are compared bit for bit:
    // equal bits are equal numbers unless they are no number, and a shape
    // composed from one is never taken as placed (posed, scaled); a zero of
    // the other sign only sends the shape to syncShape, which finds it equal.
    static bool staticHolds(const ShapeKey& k, const Collider& c, uint64_t worldVersion) {
        return k.worldVersion == worldVersion && k.posed && k.scaled && vec::sameBits(k.center, c.center) &&
               vec::sameBits(k.size, sizeSettingOf(c, k.kind));
    }
    [[gnu::noinline]] void recomposeStatic(ShapeKey& k, const Collider& c, int shape, uint64_t worldVersion) {
        syncShape(k, c, stampsUp(&c.object(), nullptr), shape, true, [&c] { return worldPose(c); });
        k.worldVersion = worldVersion;
    }

    // A body's child is composed again only when a stamp on its chain or
    // one of its settings changed: the same test syncShape makes, bit for
    // bit and in line, as the crowd's runners mostly keep their places.
    static bool childHolds(const ShapeKey& k, const Collider& c, const Stamps& stamps) {
        return k.poseStamp == stamps.local && k.scaleStamp == stamps.scale && k.posed && k.scaled &&
               vec::sameBits(k.center, c.center) && vec::sameBits(k.size, sizeSettingOf(c, k.kind));
    }

    // Passes the shape's place (composed by `pose`) and size on to Bullet,
    // each composed again only when its chain's stamp or its setting
    // changed, and nothing at all when neither did. `stamps` cover the
    // chain: for a static shape every object up to the root; for a body's
    // child its local transforms up to the body and the scales from there.
    template <class PoseFn>
    [[gnu::noinline]] void syncShape(ShapeKey& k, const Collider& c, const Stamps& stamps, int shape, bool isStatic,
                                     PoseFn&& pose) {
        const Collider::Shape kind = k.kind;
        const Vec3 size = sizeSettingOf(c, kind);
        const bool poseHolds = k.posed && k.poseStamp == stamps.local && k.center == c.center;
        const bool scaleHolds = k.scaled && k.scaleStamp == stamps.scale && k.size == size;
        if (poseHolds && scaleHolds) return;
        if (!poseHolds) {
            k.pose = pose();
            k.posed = k.pose.position == k.pose.position && k.pose.rotation == k.pose.rotation;
            k.poseStamp = stamps.local;
            k.center = c.center;
        }
        if (!scaleHolds) {
            k.scale = shapeScale(c, kind);
            k.scaled = k.scale == k.scale;
            k.scaleStamp = stamps.scale;
            k.size = size;
        }
        if (isStatic)
            bullet.moveStatic(shape, k.pose, k.scale);
        else
            bullet.moveChild(shape, k.pose, k.scale);
    }

    // Who hears the shape: the components of its object and of its body's
    // (`body`, null for a static shape), asked again only when either's
    // component list changed.
    void hearIfChanged(ShapeKey& k, int shape, const Object& o, const Object* body) {
        const uint64_t own = o.componentsVersion(), theirs = body ? body->componentsVersion() : 0;
        if (k.heard && k.components == own && k.bodyComponents == theirs) return;
        bullet.setHeard(shape, (body ? hearersOn(*body) : 0u) | hearersOn(o));
        k.heard = true;
        k.components = own;
        k.bodyComponents = theirs;
    }

    void replaceIfMoved(const Collider& c) {
        const int shape = c.physicsIndex_;
        const Body* b = c.attachedBody();
        const int now = b && b->physicsIndex_ >= 0 ? b->physicsIndex_ : -1;
        if (now == bullet.bodyOf(shape) && bullet.placedAsTrigger(shape) == c.isTrigger) return;
        unplace(shape);
        place(shape);
    }

    // ------------------------------------------------------------ stepping

    // Scene to Bullet: each body, its children and its motion, then every
    // collider: one switched between trigger and solid changes compound, a
    // static one follows its object. Each shape is told who would hear its
    // contacts: the components of its object and of its body's. Only what
    // changed since the last step is composed and passed on (keys).
    void syncToBullet() {
        // Read before anything here places a shape, and asked again at each
        // shape: a shape placed during this walk (a static collider made a
        // trigger) is heard at once, and every shape is asked at the next step.
        const uint64_t changes = componentListChanges(), structure = structureVersion;
        const bool listsHold = changes == heardChanges;
        const auto heardHolds = [&] { return listsHold && structureVersion == heardStructure; };
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            Body& b = *bodies[i];
            const int body = static_cast<int>(i);
            const Object& top = b.object();
            bullet.moveBody(body, bodyPose(b));
            // The body's scale reaches every child's place and size.
            const uint64_t topScale = stampsUp(&top, nullptr).scale;
            for (const bool triggers : {false, true})
                for (const int shape : bullet.shapesIn(body, triggers)) {
                    const Collider& c = *colliders[static_cast<std::size_t>(shape)];
                    ShapeKey& k = keys[static_cast<std::size_t>(shape)];
                    const Stamps below = stampsUp(&c.object(), &top);
                    const Stamps chain{std::max(below.local, topScale), std::max(below.scale, topScale)};
                    if (!childHolds(k, c, chain))
                        syncShape(k, c, chain, shape, false, [&b, &c] { return poseInBody(b, c); });
                    if (!heardHolds()) hearIfChanged(k, shape, c.object(), &top);
                }
            if (bullet.finishBody(body, b.velocity, b.pendingForce())) b.clearPendingForce();
        }
        for (std::size_t i = 0; i < colliders.size(); ++i) {
            const Collider& c = *colliders[i];
            const int shape = static_cast<int>(i);
            ShapeKey& k = keys[i];
            if (k.layer != c.layer) {
                bullet.setLayer(shape, c.layer);
                k.layer = c.layer;
            }
            if (k.placedTrigger != c.isTrigger) replaceIfMoved(c);
            if (!k.placedStatic) continue;
            const Object& o = c.object();
            const uint64_t version = o.worldVersion();
            if (!staticHolds(k, c, version)) recomposeStatic(k, c, shape, version);
            if (!heardHolds()) hearIfChanged(k, shape, o, nullptr);
        }
        heardChanges = changes;
        heardStructure = structure;
    }

    // Bullet to scene: only what the solver changed goes back, so a body it
    // left alone keeps its exact local position (no float drift through the
    // parent's inverse). A body Bullet does not solve drifts on its own.
    void syncFromBullet(float step) {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            Body& b = *bodies[i];
            const int body = static_cast<int>(i);
            Object& o = b.object();
            if (!bullet.solving(body)) {
                const Vec3 force = b.pendingForce();
                b.clearPendingForce();
                const Vec3 moved = bullet.driftAlone(settingsOf(b), b.velocity, force, step);
                if (moved != Vec3(0.0f)) moveBy(o, moved);
                continue;
            }
            Vec3 moved(0.0f), velocity(0.0f);
            Quat rotation(1, 0, 0, 0);
            if (!bullet.solvedMotion(body, moved, rotation, velocity)) continue;
            if (moved != Vec3(0.0f)) moveBy(o, moved);
            if (!b.freezeRotation) o.setRotation(rotation);
            b.velocity = velocity;
        }
    }

    void collectContacts() {
        bullet.collectContacts();
        entered.clear();
        for (const BulletWorld::Entered& e : bullet.entered()) {
            Collider* a = colliders[static_cast<std::size_t>(e.a)];
            Collider* b = colliders[static_cast<std::size_t>(e.b)];
            entered.push_back(Enter{a, b, Ref<Collider>(a), Ref<Collider>(b), e.trigger});
        }
    }

    // ------------------------------------------------------------ query

    // The snapshot is taken at the same moment whether the query has tags
    // or not; only the tags are read again when components change after it.
    void snapshot() {
        const int64_t frame = world.frameCount(), step = world.physicsStepCount();
        if (frame != gridFrame || step != gridStep || structureVersion != gridVersion) {
            grid.rebuild(colliders, tagger);
            gridFrame = frame;
            gridStep = step;
            gridVersion = structureVersion;
            tagsChanges = componentListChanges();
            tagsStale = false;
        }
    }

    void query(const Vec3& p, float r, std::vector<Collider*>& out) {
        snapshot();
        ++stats.queries;
        stats.queryHits += grid.query(p, r, out);
    }

    void query(const Vec3& p, float r, std::vector<Collider*>& out, uint32_t tags) {
        snapshot();
        if (tagsStale || componentListChanges() != tagsChanges) {
            grid.retag(tagger);
            tagsChanges = componentListChanges();
            tagsStale = false;
        }
        ++stats.queries;
        stats.queryHits += grid.query(p, r, out, tags);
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

Vec3 PhysicsWorld::gravity() const { return impl_->bullet.gravity(); }
void PhysicsWorld::setGravity(const Vec3& g) { impl_->bullet.setGravity(g); }
const PhysicsWorld::Stats& PhysicsWorld::stats() const { return impl_->stats; }

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) { impl_->layers.set(a, b, collide); }
bool PhysicsWorld::layersCollide(int a, int b) const { return impl_->layers.collide(a, b); }

void PhysicsWorld::ignoreCollisions(Body& a, Body& b) {
    if (a.physicsIndex_ < 0 || b.physicsIndex_ < 0) return;
    impl_->bullet.ignore(a.physicsIndex_, b.physicsIndex_);
}

void PhysicsWorld::addCollider(Collider& c) {
    if (c.physicsIndex_ >= 0) return;
    const Collider::Shape shape = c.shape();
    const auto kind = shape == Collider::Shape::Sphere ? BulletWorld::ShapeKind::Sphere : BulletWorld::ShapeKind::Box;
    c.physicsIndex_ = impl_->bullet.addShape(kind, c.serial(), c.layer);
    impl_->colliders.push_back(&c);
    Impl::ShapeKey& k = impl_->keys.emplace_back();
    k.kind = shape;
    k.layer = c.layer;
    impl_->place(c.physicsIndex_);
    impl_->stats.colliders = impl_->colliders.size();
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (c.physicsIndex_ < 0) return;
    Impl& m = *impl_;
    const int shape = c.physicsIndex_;
    m.bullet.removeShape(shape);
    ++m.structureVersion;
    m.grid.forget(c);
    // The last collider takes the freed place, as its shape did.
    auto& v = m.colliders;
    const auto i = static_cast<std::size_t>(shape);
    v[i] = v.back();
    v[i]->physicsIndex_ = shape;
    v.pop_back();
    m.keys[i] = m.keys.back();
    m.keys.pop_back();
    c.physicsIndex_ = -1;
    m.stats.colliders = v.size();
}

void PhysicsWorld::addBody(Body& b) {
    if (b.physicsIndex_ >= 0) return;
    Impl& m = *impl_;
    b.physicsIndex_ = static_cast<int32_t>(m.bodies.size());
    m.bodies.push_back(&b);
    m.bullet.addBody();
    // Colliders below it (up to a nearer body) now belong to it.
    forCollidersIn(b.object(), [&m](Collider& c) {
        if (c.physicsIndex_ >= 0) m.replaceIfMoved(c);
    });
    m.stats.bodies = m.bodies.size();
}

// Its colliders leave its compounds, then find their place again: static or
// in the next body up.
void PhysicsWorld::removeBody(Body& b) {
    if (b.physicsIndex_ < 0) return;
    Impl& m = *impl_;
    const int body = b.physicsIndex_;
    m.bullet.forgetIgnores(body);
    std::vector<int> kids;
    for (const bool triggers : {false, true}) {
        const auto shapes = m.bullet.shapesIn(body, triggers);
        kids.insert(kids.end(), shapes.begin(), shapes.end());
    }
    for (const int shape : kids) m.unplace(shape);
    m.bullet.removeBody(body);
    auto& v = m.bodies;
    const auto i = static_cast<std::size_t>(body);
    v[i] = v.back();
    v[i]->physicsIndex_ = body;
    v.pop_back();
    b.physicsIndex_ = -1;
    for (const int shape : kids) m.place(shape);
    m.stats.bodies = v.size();
}

// A detached child leaves its old compound at once.
void PhysicsWorld::onParentChanged(Object& o) {
    forCollidersIn(o, [this](Collider& c) {
        if (c.physicsIndex_ >= 0) impl_->replaceIfMoved(c);
    });
}

void PhysicsWorld::overlapSphere(const Vec3& centre, float radius, std::vector<Collider*>& out) {
    impl_->query(centre, radius, out);
}

void PhysicsWorld::setQueryTags(QueryTagger tagger) {
    if (impl_->tagger == tagger) return;
    impl_->tagger = tagger;
    impl_->tagsStale = true;
}

void PhysicsWorld::overlapSphere(const Vec3& centre, float radius, std::vector<Collider*>& out, uint32_t tags) {
    impl_->query(centre, radius, out, tags);
}

void PhysicsWorld::physicsStep(float step) {
    Impl& m = *impl_;
    m.syncToBullet();
    m.bullet.step(step);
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
