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
Vec3 shapeScale(const Collider& c) {
    if (c.shape() == Collider::Shape::Sphere) return Vec3(c.worldRadius());
    return c.halfExtents();
}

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
    // What a static shape was last moved to Bullet from, by collider index:
    // most of a level stands still, and one whose object and settings are
    // as they were would be moved to the very place it has, so it is not
    // asked again. The same for who hears it, by its object's component list.
    struct StaticKey {
        uint64_t worldVersion = 0, componentsVersion = 0;
        Vec3 center{0.0f}, size{0.0f};
        bool placed = false, heard = false;
    };
    std::vector<StaticKey> staticKeys;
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

    // ------------------------------------------------------------ placement

    // The shape of a collider goes where the collider stands now: into the
    // compound of the body it belongs to, or static.
    void place(int shape) {
        Collider& c = *colliders[static_cast<std::size_t>(shape)];
        const Body* b = c.attachedBody();
        if (b && b->physicsIndex_ >= 0)
            bullet.placeInBody(shape, b->physicsIndex_, c.isTrigger, poseInBody(*b, c), shapeScale(c));
        else
            bullet.placeStatic(shape, c.isTrigger, worldPose(c), shapeScale(c));
        staticKeys[static_cast<std::size_t>(shape)] = StaticKey{};
        ++structureVersion;
    }

    void unplace(int shape) {
        bullet.unplace(shape);
        staticKeys[static_cast<std::size_t>(shape)] = StaticKey{};
        ++structureVersion;
    }

    // A static shape follows its object, unless neither the object's world
    // matrix nor the collider's settings changed since it last did. A pose
    // or scale that is no number never compares equal in Bullet, so it is
    // passed on every step as before.
    void moveStaticIfChanged(const Collider& c, int shape) {
        StaticKey& k = staticKeys[static_cast<std::size_t>(shape)];
        const Object& o = c.object();
        const uint64_t version = o.worldVersion();
        const Vec3 size = sizeSettingOf(c);
        if (!k.placed || k.worldVersion != version || k.center != c.center || k.size != size) {
            const Pose pose = worldPose(c);
            const Vec3 scale = shapeScale(c);
            bullet.moveStatic(shape, pose, scale);
            const bool numbers = pose.position == pose.position && pose.rotation == pose.rotation && scale == scale;
            k.placed = numbers;
            k.worldVersion = version;
            k.center = c.center;
            k.size = size;
        }
        if (!k.heard || k.componentsVersion != o.componentsVersion()) {
            bullet.setHeard(shape, hearersOn(o));
            k.heard = true;
            k.componentsVersion = o.componentsVersion();
        }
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
    // contacts: the components of its object and of its body's.
    void syncToBullet() {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            Body& b = *bodies[i];
            const int body = static_cast<int>(i);
            bullet.moveBody(body, bodyPose(b));
            const uint32_t bodyHearers = hearersOn(b.object());
            for (const bool triggers : {false, true})
                for (const int shape : bullet.shapesIn(body, triggers)) {
                    const Collider& c = *colliders[static_cast<std::size_t>(shape)];
                    bullet.moveChild(shape, poseInBody(b, c), shapeScale(c));
                    bullet.setHeard(shape, bodyHearers | hearersOn(c.object()));
                }
            if (bullet.finishBody(body, b.velocity, b.pendingForce())) b.clearPendingForce();
        }
        for (std::size_t i = 0; i < colliders.size(); ++i) {
            const Collider& c = *colliders[i];
            const int shape = static_cast<int>(i);
            bullet.setLayer(shape, c.layer);
            if (bullet.placedAsTrigger(shape) != c.isTrigger) replaceIfMoved(c);
            if (bullet.isStatic(shape)) moveStaticIfChanged(c, shape);
        }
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
    const auto kind =
        c.shape() == Collider::Shape::Sphere ? BulletWorld::ShapeKind::Sphere : BulletWorld::ShapeKind::Box;
    c.physicsIndex_ = impl_->bullet.addShape(kind, c.serial(), c.layer);
    impl_->colliders.push_back(&c);
    impl_->staticKeys.emplace_back();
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
    m.staticKeys[i] = m.staticKeys.back();
    m.staticKeys.pop_back();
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
