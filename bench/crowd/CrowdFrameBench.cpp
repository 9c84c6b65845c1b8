// One headless frame of the crowd workload through the real components, for
// player crowds of 100, 1,000 and 5,000 runners:
// - the leader (a kinematic body) moves along +z at 5 units per second,
//   carrying its crowd root (FormationManager, CirclePositioner, contact
//   sphere) with N runners (sphere colliders of radius 0.25, FameCurrency);
// - three opponent crowds of 50 stand ahead at z = 25, 60 and 110;
// - 20 static boxes (half extents 2.5 x 1 x 0.25) every 10 units.
// Every runner's FameCurrency is on the player's side and no box is a trap,
// so the queries run in full and the counts stay fixed.
//
// Printed, from one run (medians over the measured frames): the crowd frame
// (counting, ring layouts, every runner's query with the tags its contact
// rules act on), the same queries without tags (every collider, as the
// reference answers) and with them, the queries without tags answered by a
// plain uniform grid (UniformGridReference) and their ratio to ours, the
// plain grid's build, the frame over the plain grid's build and queries,
// the queries without tags through a bare Bullet broadphase aabbTest with
// an exact check and their ratio to ours, the hits per query of the frame's
// tagged queries, and the physics step with the leader's compound of N
// children.
//
//   ./throng bench    (after the frame-loop benchmark; or build/release/throng_crowd_bench)

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/crowd/UniformGridReference.h"
#include "bench/support/Timing.h"
#include "game/GameComponents.h"
#include "level_objects/FameCurrency.h"
#include "platform/core/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/CrowdRig.h"

using namespace throng;
using bench::Clock;
using bench::median;

namespace {

template <class Fn>
double timeUs(Fn&& fn) {
    auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

Object& makeRunnerTemplate(World& w) {
    Object& t = w.createObject("RunnerTemplate");
    t.setTemplate(true);
    t.addComponent<SphereCollider>().radius = 0.25f;
    auto& fame = t.addComponent<FameCurrency>();
    setField(w, fame, "isPlayer", true);
    return t;
}

struct Scene {
    World world;
    Object* leader = nullptr;
    std::vector<FameCurrency*> runners;
};

void build(Scene& s, int n) {
    World& w = s.world;
    w.createScene("bench");
    Object& runner = makeRunnerTemplate(w);
    Object& leader = w.createObject("Leader");
    auto& body = leader.addComponent<Body>();
    body.isKinematic = true;
    leader.addComponent<SphereCollider>().radius = 0.5f;
    s.leader = &leader;
    const test::CrowdSpec crowd{.members = n, .sphereRadius = 1.5f, .ring = true, .runner = &runner};
    test::makeCrowd(w, &leader, crowd);
    for (float z : {25.0f, 60.0f, 110.0f}) {
        Object& opp = w.createObject("Opponent");
        opp.setLocalPosition(Vec3(0, 0, z));
        test::CrowdSpec opponents = crowd;
        opponents.isPlayer = false;
        opponents.members = 50;
        test::makeCrowd(w, &opp, opponents);
    }
    for (int i = 0; i < 20; ++i) {
        Object& gate = w.createObject("Gate");
        gate.setLocalPosition(Vec3(0, 1, 10.0f * static_cast<float>(i + 1)));
        gate.addComponent<BoxCollider>().size = Vec3(5, 2, 0.5f);
    }
    s.runners.clear();
}

// The same queries through Bullet's broadphase: aabbTest, then the exact test.
struct BulletBaseline {
    btDbvtBroadphase broadphase;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<Collider*> colliders;

    explicit BulletBaseline(const std::vector<Collider*>& all) : colliders(all) {
        for (Collider* c : all) {
            std::unique_ptr<btCollisionShape> shape;
            if (c->shape() == Collider::Shape::Sphere)
                shape = std::make_unique<btSphereShape>(c->worldRadius());
            else {
                Vec3 h = c->halfExtents();
                shape = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
            }
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape.get());
            Vec3 p = c->worldCenter();
            Quat q = c->object().rotation();
            o->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)));
            o->setUserPointer(c);
            world.addCollisionObject(o.get());
            objects.push_back(std::move(o));
            shapes.push_back(std::move(shape));
        }
        world.updateAabbs();
    }

    struct Callback : btBroadphaseAabbCallback {
        Vec3 centre;
        float radius;
        int hits = 0;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            auto* c = static_cast<Collider*>(o->getUserPointer());
            const btTransform& t = o->getWorldTransform();
            const Vec3 p(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z());
            if (c->shape() == Collider::Shape::Sphere) {
                float rr = radius + c->worldRadius();
                if (glm::dot(p - centre, p - centre) <= rr * rr) ++hits;
            } else {
                const Vec3 local = glm::inverse(c->object().rotation()) * (centre - p);
                const Vec3 h = c->halfExtents();
                const Vec3 d = local - glm::clamp(local, -h, h);
                if (glm::dot(d, d) <= radius * radius) ++hits;
            }
            return true;
        }
    };

    int queryAll(const std::vector<Vec3>& centres, float radius) {
        int hits = 0;
        for (const Vec3& c : centres) {
            Callback cb;
            cb.centre = c;
            cb.radius = radius;
            const btVector3 lo(c.x - radius, c.y - radius, c.z - radius), hi(c.x + radius, c.y + radius, c.z + radius);
            broadphase.aabbTest(lo, hi, cb);
            hits += cb.hits;
        }
        return hits;
    }
};

void run(int n) {
    Scene s;
    build(s, n);
    World& w = s.world;
    PhysicsWorld& physics = PhysicsWorld::of(w);
    const double dt = 1.0 / 60.0;
    // Crowd frames without physics steps, so that they can be timed apart;
    // the leader is moved as its physics steps would.
    w.setFixedStep(1e9);
    for (int i = 0; i < 30; ++i) w.runFrame(dt);  // start, settle the rings

    const int frames = 300;
    std::vector<double> frameUs, queryUs, taggedUs, referenceUs, referenceBuildUs, bulletUs, stepUs;
    std::vector<Collider*> all, hits;
    std::vector<Vec3> centres;
    std::vector<uint32_t> tags;
    const auto queriesBefore = physics.stats().queries, hitsBefore = physics.stats().queryHits;
    for (int f = 0; f < frames; ++f) {
        s.leader->translate(Vec3(0, 0, 5.0f * static_cast<float>(dt)), Space::World);
        frameUs.push_back(timeUs([&] { w.runFrame(dt); }));
    }
    const double hitsPerQuery = static_cast<double>(physics.stats().queryHits - hitsBefore) /
                                static_cast<double>(std::max<std::size_t>(1, physics.stats().queries - queriesBefore));

    // The queries alone, at the runners' positions, ours and Bullet's.
    centres.clear();
    all.clear();
    for (Collider* c : physics.overlapSphere(Vec3(0), 1e6f)) all.push_back(c);
    for (Collider* c : all)
        if (const auto* runner = c->object().getComponent<FameCurrency>()) {
            centres.push_back(c->object().position());
            tags.push_back(runner->contactQueryTags());
        }
    BulletBaseline bullet(all);
    bench::UniformGridReference reference(1.0f);
    std::size_t ours = 0, plain = 0;
    for (int f = 0; f < 50; ++f) {
        w.runFrame(dt);  // a new frame, so the grid is rebuilt as in play
        ours = 0;
        queryUs.push_back(timeUs([&] {
            for (const Vec3& c : centres) {
                hits.clear();
                physics.overlapSphere(c, 1.0f, hits);
                ours += hits.size();
            }
        }));
        taggedUs.push_back(timeUs([&] {
            for (std::size_t i = 0; i < centres.size(); ++i) {
                hits.clear();
                physics.overlapSphere(centres[i], 1.0f, hits, tags[i]);
            }
        }));
        plain = 0;
        referenceBuildUs.push_back(timeUs([&] { reference.rebuild(all); }));
        referenceUs.push_back(timeUs([&] {
            for (const Vec3& c : centres) {
                hits.clear();
                plain += reference.query(c, 1.0f, hits);
            }
        }));
        bulletUs.push_back(timeUs([&] { bullet.queryAll(centres, 1.0f); }));
    }
    if (ours != plain) std::printf("  (N %d: %zu hits, the plain grid %zu)\n", n, ours, plain);
    w.setFixedStep(0.02);
    for (int f = 0; f < 100; ++f) {
        s.leader->translate(Vec3(0, 0, 0.1f), Space::World);
        stepUs.push_back(timeUs([&] { physics.physicsStep(0.02f); }));
    }

    const int runners = static_cast<int>(centres.size());
    const double frame = median(frameUs), q = median(queryUs), tq = median(taggedUs), ref = median(referenceUs),
                 build = median(referenceBuildUs), b = median(bulletUs), step = median(stepUs);
    std::printf("%6d  %9.1f  %6.1f  %9.1f  %10.1f  %7.1f  %5.2f  %9.1f  %7.2f  %10.1f  %5.2f  %6.2f  %8.1f  %6.1f\n", n,
                frame, frame * 1000.0 / runners, q, tq, ref, q / ref, build, frame / (ref + build), b, q / b,
                hitsPerQuery, step, step * 1000.0 / n);
}

}  // namespace

int main() {
    registerAllComponents();
    throng::log().set_level(spdlog::level::warn);
    std::printf("crowd frame: counting, ring layouts and every runner's radius-1 query with tags (medians)\n");
    std::printf(
        "     N  frame(us)  ns/run  query(us)  tagged(us)  ref(us)  q/ref  build(us)  frm/ref  bullet(us)  q/bul  "
        "hits/q "
        " step(us)  ns/N\n");
    for (int n : {100, 1000, 5000}) run(n);
    return 0;
}
