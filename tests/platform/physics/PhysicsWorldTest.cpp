#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/Frames.h"

namespace throng::test {
namespace {

// Writes "<tag>:trigger:<other object>" or "<tag>:collision:<other object>".
class ContactLog : public Component {
    THRONG_COMPONENT(ContactLog)
public:
    ContactLog(std::vector<std::string>& log, std::string tag) : log_(log), tag_(std::move(tag)) {}

protected:
    void onTriggerEnter(Collider& other) override { log_.push_back(tag_ + ":trigger:" + other.object().name()); }
    void onCollisionEnter(Collider& other) override { log_.push_back(tag_ + ":collision:" + other.object().name()); }

private:
    std::vector<std::string>& log_;
    std::string tag_;
};

// Moves its object along +z by `speed` per physics step.
class Mover : public Component {
    THRONG_COMPONENT(Mover)
public:
    float speed = 0.1f;

protected:
    void onPhysicsStep() override { object().translate(Vec3(0, 0, speed), Space::World); }
};

Object& makeGate(World& w, const char* name, float z, bool trigger = true) {
    Object& g = w.createObject(name);
    g.setLocalPosition(Vec3(0, 0, z));
    auto& box = g.addComponent<BoxCollider>();
    box.size = Vec3(4, 2, 0.5f);
    box.isTrigger = trigger;
    return g;
}

Body& makeBody(Object& o, bool gravity = false) {
    auto& b = o.addComponent<Body>();
    b.useGravity = gravity;
    b.freezeRotation = true;
    return b;
}

TEST(Physics, ASphereMovingThroughATriggerEntersExactlyOnce) {
    std::vector<std::string> log;
    World world;
    Object& gate = makeGate(world, "Gate", 3.0f);
    gate.addComponent<ContactLog>(log, "gate");
    Object& ball = world.createObject("Ball");
    makeBody(ball);
    ball.addComponent<SphereCollider>().radius = 0.5f;
    ball.addComponent<Mover>().speed = 0.15f;
    ball.addComponent<ContactLog>(log, "ball");
    stepFrames(world, 120);  // 6 units: in, through and out of the gate
    EXPECT_GT(ball.position().z, 5.0f);
    // Both sides hear of it, the collider made first first.
    EXPECT_EQ(log, (std::vector<std::string>{"gate:trigger:Ball", "ball:trigger:Gate"}));
}

TEST(Physics, ACompoundChildsContactReachesTheBodysObjectAndADetachedChildLeavesAtOnce) {
    for (bool detach : {false, true}) {
        SCOPED_TRACE(detach ? "detached" : "attached");
        std::vector<std::string> log;
        World world;
        makeGate(world, "Gate", 3.0f);
        Object& leader = world.createObject("Leader");
        makeBody(leader);
        leader.addComponent<Mover>().speed = 0.15f;
        leader.addComponent<ContactLog>(log, "leader");
        Object& runner = world.createObject("Runner", &leader);
        runner.setLocalPosition(Vec3(1, 0, 0));
        runner.addComponent<SphereCollider>().radius = 0.3f;
        runner.addComponent<ContactLog>(log, "runner");
        stepFrames(world, 2);
        if (detach) runner.setParent(nullptr, true);
        stepFrames(world, 60);
        if (detach) {
            // It stayed behind as a static collider, and nothing reached the leader.
            EXPECT_NEAR(runner.position().z, 0.15f, 1e-4f);
            EXPECT_TRUE(log.empty());
        } else {
            EXPECT_EQ(log, (std::vector<std::string>{"runner:trigger:Gate", "leader:trigger:Gate"}));
        }
    }
}

TEST(Physics, TheOverlapQueryFindsTriggersAndSkipsDisabledColliders) {
    World world;
    Object& gate = makeGate(world, "Gate", 0.0f);
    Object& a = world.createObject("A");
    a.setLocalPosition(Vec3(0.6f, 0, 1.0f));
    a.addComponent<SphereCollider>().radius = 0.25f;
    Object& far = world.createObject("Far");
    far.setLocalPosition(Vec3(0, 0, 5));
    far.addComponent<SphereCollider>().radius = 0.25f;
    Object& off = world.createObject("Off");
    off.setLocalPosition(Vec3(0, 0.5f, 0.5f));
    off.addComponent<SphereCollider>().setEnabled(false);

    auto names = [&](Vec3 p, float r) {
        std::vector<std::string> out;
        for (Collider* c : PhysicsWorld::of(world).overlapSphere(p, r)) out.push_back(c->object().name());
        std::sort(out.begin(), out.end());  // the order is fixed, but not by name
        return out;
    };
    EXPECT_EQ(names(Vec3(0, 0, 0.5f), 1.0f), (std::vector<std::string>{"A", "Gate"}));
    // Box edge: 0.25 from the gate's face at z = 0.25 counts, 0.26 beyond does not.
    EXPECT_EQ(names(Vec3(3, 0, 0), 1.0f), (std::vector<std::string>{"Gate"}));
    EXPECT_TRUE(names(Vec3(0, 0, -1.26f), 1.0f).empty());
    gate.getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(names(Vec3(0, 0, 0.5f), 1.0f), (std::vector<std::string>{"A"}));
}

// A level file can put a collider anywhere a float reaches: far beyond the
// grid's cells, or at no number at all. The query still finds what is there
// and nothing overflows on the way.
// What the tagged query's test tagger looks for.
class Marked final : public Component {
    THRONG_COMPONENT(Marked)
};

uint32_t markedTag(const Collider& c) { return c.object().getComponent<Marked>() ? 1u : 0u; }

// A query with tags answers from the snapshot the full query answers from,
// taken at the same moment, and its tags follow components added or removed
// after it: a collider that gains a tagged component mid-frame is found
// where the snapshot saw it, as the full query finds it.
TEST(Physics, TheTaggedQuerySeesComponentsChangedAfterTheSnapshot) {
    World world;
    PhysicsWorld& physics = PhysicsWorld::of(world);
    physics.setQueryTags(&markedTag);
    Object& a = world.createObject("A");
    a.addComponent<SphereCollider>().radius = 0.25f;
    Object& b = world.createObject("B");
    b.setLocalPosition(Vec3(0.3f, 0, 0));
    b.addComponent<SphereCollider>().radius = 0.25f;
    b.addComponent<Marked>();
    auto tagged = [&](Vec3 p) {
        std::vector<Collider*> out;
        physics.overlapSphere(p, 1.0f, out, 1);
        std::vector<std::string> names;
        for (Collider* c : out) names.push_back(c->object().name());
        return names;
    };
    // Full and tagged answers, each kept to its tagged colliders now.
    auto fullTagged = [&](Vec3 p) {
        std::vector<std::string> names;
        for (Collider* c : physics.overlapSphere(p, 1.0f))
            if (markedTag(*c)) names.push_back(c->object().name());
        return names;
    };
    const auto queriesBefore = physics.stats().queries;
    EXPECT_EQ(tagged(Vec3(0)), std::vector<std::string>{"B"});  // the snapshot is taken here
    EXPECT_EQ(physics.stats().queries, queriesBefore + 1);

    a.setLocalPosition(Vec3(50, 0, 0));  // after the snapshot: still answered at the origin
    Marked& mark = a.addComponent<Marked>();
    EXPECT_EQ(tagged(Vec3(0)), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(tagged(Vec3(0)), fullTagged(Vec3(0)));
    EXPECT_TRUE(tagged(Vec3(50, 0, 0)).empty());

    a.removeComponent(mark);
    b.removeComponent(*b.getComponent<Marked>());
    EXPECT_TRUE(tagged(Vec3(0)).empty());
    EXPECT_EQ(tagged(Vec3(0)), fullTagged(Vec3(0)));

    world.runFrame(0.01);  // a new frame: a new snapshot
    a.addComponent<Marked>();
    EXPECT_EQ(tagged(Vec3(50, 0, 0)), std::vector<std::string>{"A"});
}

TEST(Physics, TheOverlapQueryHoldsForCollidersFarBeyondTheGrid) {
    World world;
    const struct {
        const char* name;
        Vec3 at;
    } placed[] = {{"Far", Vec3(1.1e10f, 0, 0)},
                  {"FarBack", Vec3(0, 0, -3e38f)},
                  {"Lost", Vec3(NAN, 0, 0)},
                  {"Near", Vec3(0, 0, 0)}};
    for (const auto& p : placed) {
        Object& o = world.createObject(p.name);
        o.setLocalPosition(p.at);
        o.addComponent<SphereCollider>().radius = 0.5f;
    }
    auto names = [&](Vec3 p) {
        std::vector<std::string> out;
        for (Collider* c : PhysicsWorld::of(world).overlapSphere(p, 1.0f)) out.push_back(c->object().name());
        return out;
    };
    EXPECT_EQ(names(Vec3(1.1e10f, 0, 0)), std::vector<std::string>{"Far"});
    EXPECT_EQ(names(Vec3(0, 0, -3e38f)), std::vector<std::string>{"FarBack"});
    EXPECT_EQ(names(Vec3(0, 0, 0)), std::vector<std::string>{"Near"});
    EXPECT_TRUE(names(Vec3(NAN, 0, 0)).empty());
}

TEST(Physics, ABodyWithGravityComesToRestOnTheGroundAndReportsTheCollisionOnce) {
    std::vector<std::string> log;
    World world;
    Object& ground = world.createObject("Ground");
    ground.setLocalPosition(Vec3(0, -0.5f, 0));
    ground.addComponent<BoxCollider>().size = Vec3(20, 1, 20);
    Object& ball = world.createObject("Ball");
    ball.setLocalPosition(Vec3(0, 2, 0));
    makeBody(ball, true);
    ball.addComponent<SphereCollider>().radius = 0.5f;
    ball.addComponent<ContactLog>(log, "ball");
    stepFrames(world, 180);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.05f);
    EXPECT_EQ(log, (std::vector<std::string>{"ball:collision:Ground"}));
}

// A ball dropped onto a kinematic platform's body rests on it and reports the
// collision, unless the two bodies ignore each other: then it falls through
// and nothing is reported, though a body that ignores nothing still meets it.
TEST(Physics, BodiesThatIgnoreEachOtherNeitherTouchNorReport) {
    for (const bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignoring" : "not ignoring");
        std::vector<std::string> log;
        World world;
        Object& platform = world.createObject("Platform");
        platform.setLocalPosition(Vec3(0, -0.5f, 0));
        platform.setActive(false);
        makeBody(platform).isKinematic = true;
        platform.addComponent<BoxCollider>().size = Vec3(20, 1, 20);
        platform.setActive(true);
        auto makeBall = [&](const char* name, float x) -> Object& {
            Object& ball = world.createObject(name);
            ball.setLocalPosition(Vec3(x, 2, 0));
            makeBody(ball, true);
            ball.addComponent<SphereCollider>().radius = 0.5f;
            ball.addComponent<ContactLog>(log, name);
            return ball;
        };
        Object& ball = makeBall("Ball", 0);
        Object& other = makeBall("Other", 5);
        if (ignore)
            PhysicsWorld::of(world).ignoreCollisions(*ball.getComponent<Body>(), *platform.getComponent<Body>());
        stepFrames(world, 120);
        if (ignore) {
            EXPECT_LT(ball.position().y, -5.0f);
            EXPECT_EQ(log, (std::vector<std::string>{"Other:collision:Platform"}));
        } else {
            EXPECT_NEAR(ball.position().y, 0.5f, 0.05f);
            EXPECT_EQ(log, (std::vector<std::string>{"Ball:collision:Platform", "Other:collision:Platform"}));
        }
        EXPECT_NEAR(other.position().y, 0.5f, 0.05f);
        // Either side may go first; the other forgets it.
        world.destroyImmediate(platform);
        stepFrames(world, 2);
    }
}

// Far from anything, a body falls and drifts the same whether its colliders
// are solid, all triggers or none: v += g h, then x += v h, each step.
TEST(Physics, ABodyMovesWhateverItsCollidersAre) {
    enum class Colliders { Solid, TriggerOnly, None };
    enum class Mode { Falling, Drifting, Kinematic, FrozenY };
    const std::pair<Colliders, const char*> kinds[] = {
        {Colliders::Solid, "solid"}, {Colliders::TriggerOnly, "trigger only"}, {Colliders::None, "no collider"}};
    const std::pair<Mode, const char*> modes[] = {{Mode::Falling, "falling"},
                                                  {Mode::Drifting, "drifting without gravity"},
                                                  {Mode::Kinematic, "kinematic"},
                                                  {Mode::FrozenY, "falling with y frozen"}};
    constexpr int kSteps = 10;
    constexpr float h = 0.02f, g = -9.81f;
    const Vec3 start(0, 100, 0), drift(1, 0, 2);
    for (const auto& [kind, kindName] : kinds)
        for (const auto& [mode, modeName] : modes) {
            SCOPED_TRACE(std::string(kindName) + ", " + modeName);
            World world;
            Object& o = world.createObject("Body");
            o.setLocalPosition(start);
            // Set up while inactive: a body reads its kind when it goes live.
            o.setActive(false);
            Body& body = makeBody(o, mode != Mode::Drifting);
            body.isKinematic = mode == Mode::Kinematic;
            body.freezePositionY = mode == Mode::FrozenY;
            if (mode == Mode::Drifting) body.velocity = drift;
            if (kind != Colliders::None) o.addComponent<SphereCollider>().isTrigger = kind == Colliders::TriggerOnly;
            o.setActive(true);
            stepFrames(world, kSteps, h);  // one physics step a frame

            Vec3 expected = start, velocity(0.0f);
            if (mode == Mode::Falling) {
                velocity = Vec3(0, g * h * kSteps, 0);
                expected.y += g * h * h * kSteps * (kSteps + 1) / 2;
            } else if (mode == Mode::Drifting) {
                velocity = drift;
                expected += drift * h * static_cast<float>(kSteps);
            }
            EXPECT_NEAR(o.position().x, expected.x, 1e-4f);
            EXPECT_NEAR(o.position().y, expected.y, 1e-4f);
            EXPECT_NEAR(o.position().z, expected.z, 1e-4f);
            if (mode != Mode::Kinematic) {
                EXPECT_NEAR(body.velocity.y, velocity.y, 1e-4f);
            }
        }
}

// What a collider's object is, kept on the collider: found again when a
// component joins or leaves the object, and per set of roles asked.
TEST(Physics, AColliderKeepsItsRolesUntilItsObjectsComponentsChange) {
    World world;
    Object& o = world.createObject("Thing");
    auto& sphere = o.addComponent<SphereCollider>();
    const ColliderRoles bodyAndBox{&typeInfoOf<Body>(), &typeInfoOf<BoxCollider>()};
    const ColliderRoles boxOnly{&typeInfoOf<BoxCollider>()};

    EXPECT_EQ(sphere.roles(bodyAndBox)[0], nullptr);
    EXPECT_EQ(sphere.roles(bodyAndBox)[1], nullptr);
    Body& body = o.addComponent<Body>();
    auto& box = o.addComponent<BoxCollider>();
    o.addComponent<BoxCollider>();  // a second one: the first is the role
    EXPECT_EQ(sphere.roles(bodyAndBox)[0], &body);
    EXPECT_EQ(sphere.roles(bodyAndBox)[1], &box);
    EXPECT_EQ(sphere.roles(boxOnly)[0], &box) << "another set, its own order";
    EXPECT_EQ(sphere.roles(boxOnly)[1], nullptr);

    o.removeComponent(body);
    EXPECT_EQ(sphere.roles(bodyAndBox)[0], nullptr);
    EXPECT_EQ(sphere.roles(bodyAndBox)[1], &box);
}

// A static collider that stood still for a while is not moved to Bullet
// again until something it is placed from changes; each such change must
// still reach the contacts. The ball sits 3 units from the gate, still.
TEST(Physics, AStaticColliderThatStoodStillFollowsEachLaterChange) {
    struct Case {
        const char* name;
        std::function<void(Object& holder, Object& gate, BoxCollider& box)> change;
    };
    const std::vector<Case> cases{
        {"its object moves", [](Object&, Object& gate, BoxCollider&) { gate.setLocalPosition(Vec3(0, 0, 3)); }},
        {"its parent moves", [](Object& holder, Object&, BoxCollider&) { holder.setLocalPosition(Vec3(0, 0, 3)); }},
        {"its parent grows", [](Object& holder, Object&, BoxCollider&) { holder.setLocalScale(Vec3(1, 1, 20)); }},
        {"its size grows", [](Object&, Object&, BoxCollider& box) { box.size.z = 8.0f; }},
        {"its centre shifts", [](Object&, Object&, BoxCollider& box) { box.center = Vec3(0, 0, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        World world;
        Object& holder = world.createObject("Holder");
        Object& gate = makeGate(world, "Gate", 0.0f);
        gate.setParent(&holder, false);
        auto& box = *gate.getComponent<BoxCollider>();
        gate.addComponent<ContactLog>(log, "gate");
        Object& ball = world.createObject("Ball");
        ball.setLocalPosition(Vec3(0, 0, 3));
        makeBody(ball);
        ball.addComponent<SphereCollider>().radius = 0.5f;
        stepFrames(world, 30);
        EXPECT_TRUE(log.empty());
        c.change(holder, gate, box);
        stepFrames(world, 3);
        EXPECT_EQ(log, (std::vector<std::string>{"gate:trigger:Ball"}));
    }
}

// Who hears a still static collider follows its object's component list:
// nobody heard the pair, then a listener joins the gate.
TEST(Physics, AStillStaticColliderIsHeardOnceAListenerJoinsIt) {
    std::vector<std::string> log;
    World world;
    Object& gate = makeGate(world, "Gate", 0.0f);
    Object& ball = world.createObject("Ball");
    makeBody(ball);
    ball.addComponent<SphereCollider>().radius = 0.5f;
    stepFrames(world, 30);
    gate.addComponent<ContactLog>(log, "gate");
    stepFrames(world, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"gate:trigger:Ball"}));
}

// A body's child that kept its place for a while is not placed in the body
// again until something its place or size is composed from changes; each
// such change must still reach the contacts. The runner sits under a still
// leader, a parent between them, 1 unit before a wall of a trigger at z = 3.
TEST(Physics, ABodysStillChildFollowsEachLaterChangeOfWhatPlacesIt) {
    struct Case {
        const char* name;
        Vec3 runnerAt;
        float midTurn;  // degrees about y
        std::function<void(Object& above, Object& leader, Object& mid, SphereCollider& sphere)> change;
    };
    const std::vector<Case> cases{
        {"the parent between moves", Vec3(0, 0, 1), 0,
         [](Object&, Object&, Object& mid, SphereCollider&) { mid.setLocalPosition(Vec3(0, 0, 2)); }},
        {"the parent between turns", Vec3(0, 0, 3), 90,
         [](Object&, Object&, Object& mid, SphereCollider&) { mid.setLocalEulerAngles(Vec3(0)); }},
        {"the parent between grows", Vec3(0, 0, 1), 0,
         [](Object&, Object&, Object& mid, SphereCollider&) { mid.setLocalScale(Vec3(3)); }},
        {"the body's object grows", Vec3(0, 0, 1), 0,
         [](Object&, Object& leader, Object&, SphereCollider&) { leader.setLocalScale(Vec3(3)); }},
        {"an object above the body grows", Vec3(0, 0, 1), 0,
         [](Object& above, Object&, Object&, SphereCollider&) { above.setLocalScale(Vec3(3)); }},
        {"the runner moves", Vec3(0, 0, 1), 0,
         [](Object&, Object&, Object& mid, SphereCollider&) { mid.child(0)->setLocalPosition(Vec3(0, 0, 3)); }},
        {"its centre shifts", Vec3(0, 0, 1), 0,
         [](Object&, Object&, Object&, SphereCollider& sphere) { sphere.center = Vec3(0, 0, 2); }},
        {"its radius grows", Vec3(0, 0, 1), 0,
         [](Object&, Object&, Object&, SphereCollider& sphere) { sphere.radius = 2.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        World world;
        Object& wall = makeGate(world, "Wall", 3.0f);
        wall.getComponent<BoxCollider>()->size = Vec3(40, 2, 0.5f);
        Object& above = world.createObject("Above");
        Object& leader = world.createObject("Leader", &above);
        makeBody(leader);
        Object& mid = world.createObject("Mid", &leader);
        mid.setLocalEulerAngles(Vec3(0, c.midTurn, 0));
        Object& runner = world.createObject("Runner", &mid);
        runner.setLocalPosition(c.runnerAt);
        auto& sphere = runner.addComponent<SphereCollider>();
        sphere.radius = 0.3f;
        runner.addComponent<ContactLog>(log, "runner");
        stepFrames(world, 30);
        EXPECT_TRUE(log.empty());
        c.change(above, leader, mid, sphere);
        stepFrames(world, 3);
        EXPECT_EQ(log, (std::vector<std::string>{"runner:trigger:Wall"}));
    }
}

// Who hears a body's child follows the component lists of its object and
// of its body's object: a runner stands in a gate nobody heard, then a
// listener joins the runner or the leader.
TEST(Physics, ABodysStillChildIsHeardOnceAListenerJoinsItOrItsBody) {
    for (const bool onLeader : {false, true}) {
        SCOPED_TRACE(onLeader ? "on the leader" : "on the runner");
        std::vector<std::string> log;
        World world;
        makeGate(world, "Gate", 3.0f);
        Object& leader = world.createObject("Leader");
        makeBody(leader);
        Object& runner = world.createObject("Runner", &leader);
        runner.setLocalPosition(Vec3(1, 0, 3));
        runner.addComponent<SphereCollider>().radius = 0.3f;
        stepFrames(world, 30);
        (onLeader ? leader : runner).addComponent<ContactLog>(log, "listener");
        stepFrames(world, 3);
        EXPECT_EQ(log, (std::vector<std::string>{"listener:trigger:Gate"}));
    }
}

// A collider switched off and on again, with no component list changed
// anywhere, is a new shape to Bullet and must be asked again who hears it:
// nobody does, so its pair with what it stands in is not worked out, and a
// listener that joins later hears the entry. Static, or a runner in a body.
TEST(Physics, AColliderSwitchedOffAndOnIsAskedAgainWhoHearsIt) {
    for (const bool inBody : {false, true}) {
        SCOPED_TRACE(inBody ? "a body's child" : "static");
        std::vector<std::string> log;
        World world;
        Object& gate = makeGate(world, "Gate", 3.0f);
        Object& leader = world.createObject("Leader");
        makeBody(leader);
        Object& runner = world.createObject("Runner", &leader);
        runner.setLocalPosition(Vec3(1, 0, 3));
        auto& sphere = runner.addComponent<SphereCollider>();
        sphere.radius = 0.3f;
        stepFrames(world, 30);
        Component& again = inBody ? static_cast<Component&>(sphere) : *gate.getComponent<BoxCollider>();
        again.setEnabled(false);
        again.setEnabled(true);
        stepFrames(world, 30);
        (inBody ? runner : gate).addComponent<ContactLog>(log, "listener");
        stepFrames(world, 3);
        EXPECT_EQ(log, (std::vector<std::string>{inBody ? "listener:trigger:Gate" : "listener:trigger:Runner"}));
    }
}

// A static collider made a trigger is placed anew during the step's walk
// and heard in that very step: a ball that enters it then is not missed.
TEST(Physics, AStaticColliderMadeATriggerHearsWhatEntersItInTheSameStep) {
    std::vector<std::string> log;
    World world;
    Object& gate = makeGate(world, "Gate", 0.0f, false);
    gate.addComponent<ContactLog>(log, "gate");
    Object& ball = world.createObject("Ball");
    ball.setLocalPosition(Vec3(0, 0, -5));
    makeBody(ball);
    ball.addComponent<SphereCollider>().radius = 0.5f;
    stepFrames(world, 30);
    gate.getComponent<BoxCollider>()->isTrigger = true;
    ball.setLocalPosition(Vec3(0, 0, 0));
    stepFrames(world, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"gate:trigger:Ball"}));
}

// A collider taken out while it touches something and put back at once
// touches it anew: the pair enters again, though the manifolds give the
// same pairs in the same order as before it went.
TEST(Physics, AColliderPutBackWhileTouchingEntersAgain) {
    std::vector<std::string> log;
    World world;
    Object& gate = makeGate(world, "Gate", 0.0f);
    gate.addComponent<ContactLog>(log, "gate");
    Object& ball = world.createObject("Ball");
    makeBody(ball);
    ball.addComponent<SphereCollider>().radius = 0.5f;
    stepFrames(world, 30);
    EXPECT_EQ(log, (std::vector<std::string>{"gate:trigger:Ball"}));
    auto& box = *gate.getComponent<BoxCollider>();
    box.setEnabled(false);
    box.setEnabled(true);
    stepFrames(world, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"gate:trigger:Ball", "gate:trigger:Ball"}));
}

// A layer changed on a still collider, static or a body's child, takes
// effect at the next step: the ball stands in the gate on a layer apart.
TEST(Physics, AStillCollidersNewLayerTouchesFromTheNextStep) {
    for (const bool onBall : {false, true}) {
        SCOPED_TRACE(onBall ? "the ball's layer" : "the gate's layer");
        std::vector<std::string> log;
        World world;
        PhysicsWorld::of(world).setLayersCollide(0, 1, false);
        Object& gate = makeGate(world, "Gate", 0.0f);
        gate.addComponent<ContactLog>(log, "gate");
        auto& box = *gate.getComponent<BoxCollider>();
        Object& ball = world.createObject("Ball");
        makeBody(ball);
        auto& sphere = ball.addComponent<SphereCollider>();
        sphere.radius = 0.5f;
        (onBall ? static_cast<Collider&>(sphere) : box).layer = 1;
        stepFrames(world, 30);
        EXPECT_TRUE(log.empty());
        (onBall ? static_cast<Collider&>(sphere) : box).layer = 0;
        stepFrames(world, 3);
        EXPECT_EQ(log, (std::vector<std::string>{"gate:trigger:Ball"}));
    }
}

}  // namespace
}  // namespace throng::test
