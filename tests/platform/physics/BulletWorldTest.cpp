// Bullet's side of the physics on its own: shapes, compounds, steps and
// contacts by index, with no scene around them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/BulletWorld.h"
#include "platform/physics/CollisionLayers.h"

namespace throng::test {
namespace {

using Pose = BulletWorld::Pose;
using Settings = BulletWorld::BodySettings;
using Pairs = std::vector<std::pair<int, int>>;

constexpr float kStep = 0.02f;

// Bodies kept as plain states and stepped as PhysicsWorld steps its bodies;
// shapes get keys in the order they are made.
struct Rig final : BulletWorld::Bodies {
    struct State {
        Settings settings;
        Pose pose;
        Vec3 velocity{0.0f};
    };
    CollisionLayers layers;
    std::vector<State> bodies;
    BulletWorld bullet{layers, *this};
    uint64_t nextKey = 0;

    BulletWorld::BodyState bodyState(int body) const override {
        const State& s = bodies[static_cast<std::size_t>(body)];
        return BulletWorld::BodyState{s.pose, s.settings};
    }

    static Settings floating() {
        Settings s;
        s.useGravity = false;
        s.freezeRotation = true;
        return s;
    }
    int body(Settings settings = floating(), Vec3 at = Vec3(0.0f)) {
        bodies.push_back(State{settings, Pose{at, Quat(1, 0, 0, 0)}});
        return bullet.addBody();
    }
    // Unit shapes: placing them gives their size.
    int sphere(int layer = 0) { return bullet.addShape(BulletWorld::ShapeKind::Sphere, ++nextKey, layer); }
    int box() { return bullet.addShape(BulletWorld::ShapeKind::Box, ++nextKey, 0); }

    // One step; returns the pairs that began touching in it.
    Pairs step() {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const int b = static_cast<int>(i);
            bullet.moveBody(b, bodies[i].pose);
            bullet.finishBody(b, bodies[i].velocity, Vec3(0.0f));
        }
        bullet.step(kStep);
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            State& s = bodies[i];
            const int b = static_cast<int>(i);
            Vec3 moved(0.0f);
            if (!bullet.solving(b))
                moved = bullet.driftAlone(s.settings, s.velocity, Vec3(0.0f), kStep);
            else if (Quat q; !bullet.solvedMotion(b, moved, q, s.velocity))
                continue;
            s.pose.position += moved;
        }
        bullet.collectContacts();
        Pairs out;
        for (const auto& e : bullet.entered()) out.emplace_back(e.a, e.b);
        return out;
    }
};

Pose at(Vec3 p) { return Pose{p, Quat(1, 0, 0, 0)}; }

// The compound's bounds follow a child that moves or grows in its body:
// left stale, the broadphase would never pair the child with what it reaches.
TEST(BulletWorld, AChildThatMovesOrGrowsInItsBodyIsFoundWhereItIsNow) {
    const struct {
        const char* name;
        Vec3 place;
        float radius;
    } cases[] = {{"moved", Vec3(3, 0, 0), 0.5f}, {"grown", Vec3(0.0f), 3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const int gate = rig.box();
        rig.bullet.placeStatic(gate, true, at(Vec3(3, 0, 0)), Vec3(0.5f));
        const int body = rig.body();
        const int child = rig.sphere();
        rig.bullet.placeInBody(child, body, false, at(Vec3(0.0f)), Vec3(0.5f));
        EXPECT_TRUE(rig.step().empty());
        rig.bullet.moveChild(child, at(c.place), Vec3(c.radius));
        EXPECT_EQ(rig.step(), (Pairs{{gate, child}}));
        // Nothing moved since: the compound is left as it is, the pair stays.
        rig.bullet.moveChild(child, at(c.place), Vec3(c.radius));
        EXPECT_TRUE(rig.step().empty());
    }
}

// The same for a static shape: Bullet's step leaves static bounds alone, so
// moveStatic must carry a move or a growth to them.
TEST(BulletWorld, AStaticShapeThatMovesOrGrowsIsFoundWhereItIsNow) {
    const struct {
        const char* name;
        Vec3 place;
        float half;
    } cases[] = {{"moved", Vec3(0.0f), 0.5f}, {"grown", Vec3(3, 0, 0), 3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const int gate = rig.box();
        rig.bullet.placeStatic(gate, true, at(Vec3(3, 0, 0)), Vec3(0.5f));
        const int body = rig.body();
        const int child = rig.sphere();
        rig.bullet.placeInBody(child, body, false, at(Vec3(0.0f)), Vec3(0.5f));
        EXPECT_TRUE(rig.step().empty());
        rig.bullet.moveStatic(gate, at(c.place), Vec3(c.half));
        EXPECT_EQ(rig.step(), (Pairs{{gate, child}}));
    }
}

// A box resting in a box touches at several points: one entry, none while
// it stays, another after the two part and meet again.
TEST(BulletWorld, APairEntersOnceWhileItTouchesAndAgainAfterParting) {
    Rig rig;
    const int pad = rig.box();
    rig.bullet.placeStatic(pad, true, at(Vec3(0.0f)), Vec3(1.0f));
    const int body = rig.body();
    const int block = rig.box();
    rig.bullet.placeInBody(block, body, false, at(Vec3(0.0f)), Vec3(0.5f));
    EXPECT_EQ(rig.step(), (Pairs{{pad, block}}));
    EXPECT_TRUE(rig.step().empty());
    rig.bodies[0].pose.position = Vec3(10, 0, 0);
    EXPECT_TRUE(rig.step().empty());
    rig.bodies[0].pose.position = Vec3(0.0f);
    EXPECT_EQ(rig.step(), (Pairs{{pad, block}}));
}

// A body's solid and trigger halves overlap yet never report each other;
// another body's shape in the trigger is reported, unless their layers are
// kept apart.
TEST(BulletWorld, OnlyShapesOfOtherBodiesOnLayersThatCollideReportEachOther) {
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "layers apart" : "layers together");
        Rig rig;
        if (apart) rig.layers.set(1, 2, false);
        const int leader = rig.body();
        const int solid = rig.sphere(1);
        const int zone = rig.sphere(1);
        rig.bullet.placeInBody(solid, leader, false, at(Vec3(0.0f)), Vec3(0.5f));
        rig.bullet.placeInBody(zone, leader, true, at(Vec3(0.0f)), Vec3(2.0f));
        const int other = rig.body(Rig::floating(), Vec3(2, 0, 0));
        const int visitor = rig.sphere(2);
        rig.bullet.placeInBody(visitor, other, false, at(Vec3(0.0f)), Vec3(0.5f));
        const Pairs entered = rig.step();
        if (apart) {
            EXPECT_TRUE(entered.empty());
        } else {
            ASSERT_EQ(entered, (Pairs{{zone, visitor}}));
            EXPECT_TRUE(rig.bullet.entered()[0].trigger);
        }
    }
}

// A removed shape's index goes to the last shape, in its compound too, and
// it leaves the touching pairs: the same key placed again enters again.
TEST(BulletWorld, RemovingAShapeMovesTheLastIntoItsPlaceAndForgetsItsPairs) {
    Rig rig;
    const int gate = rig.box();
    rig.bullet.placeStatic(gate, true, at(Vec3(0.0f)), Vec3(0.5f));
    const int body = rig.body();
    const int first = rig.sphere();
    const int second = rig.sphere();
    const int toucher = rig.sphere();
    rig.bullet.placeInBody(first, body, false, at(Vec3(5, 0, 0)), Vec3(0.25f));
    rig.bullet.placeInBody(second, body, false, at(Vec3(-5, 0, 0)), Vec3(0.25f));
    rig.bullet.placeInBody(toucher, body, false, at(Vec3(0.0f)), Vec3(0.25f));
    EXPECT_EQ(rig.step(), (Pairs{{gate, toucher}}));

    rig.bullet.removeShape(first);
    const int moved = first;  // the toucher's index now
    const auto kids = rig.bullet.shapesIn(body, false);
    EXPECT_EQ(std::vector<int>(kids.begin(), kids.end()), (std::vector<int>{moved, second}));
    EXPECT_EQ(rig.bullet.bodyOf(moved), body);
    EXPECT_TRUE(rig.step().empty());  // still touching, under its new index

    rig.bullet.removeShape(moved);
    const int again = rig.bullet.addShape(BulletWorld::ShapeKind::Sphere, 4, 0);  // the toucher's key
    rig.bullet.placeInBody(again, body, false, at(Vec3(0.0f)), Vec3(0.25f));
    EXPECT_EQ(rig.step(), (Pairs{{gate, again}}));
}

// Bullet solves a body with a solid shape; one without is stepped by
// driftAlone, which must move it as Bullet would have.
TEST(BulletWorld, ABodyDriftsAloneAsBulletStepsIt) {
    const struct {
        const char* name;
        bool gravity, kinematic, frozenY;
        Vec3 velocity;
    } cases[] = {{"falling", true, false, false, Vec3(0.0f)},
                 {"drifting", false, false, false, Vec3(1, 0, 2)},
                 {"falling with y frozen", true, false, true, Vec3(1, 0, 0)},
                 {"kinematic", true, true, false, Vec3(1, 0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Settings s = Rig::floating();
        s.useGravity = c.gravity;
        s.kinematic = c.kinematic;
        s.freezeY = c.frozenY;
        const int solved = rig.body(s, Vec3(0, 100, 0));
        const int alone = rig.body(s, Vec3(50, 100, 0));
        rig.bullet.placeInBody(rig.sphere(), solved, false, at(Vec3(0.0f)), Vec3(0.5f));
        rig.bullet.placeInBody(rig.sphere(), alone, true, at(Vec3(0.0f)), Vec3(0.5f));
        EXPECT_TRUE(rig.bullet.solving(solved));
        EXPECT_FALSE(rig.bullet.solving(alone));
        for (auto& b : rig.bodies) b.velocity = c.velocity;
        for (int i = 0; i < 10; ++i) rig.step();
        const Rig::State& a = rig.bodies[static_cast<std::size_t>(solved)];
        const Rig::State& b = rig.bodies[static_cast<std::size_t>(alone)];
        const Vec3 apart = b.pose.position - Vec3(50, 0, 0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(apart[k], a.pose.position[k], 1e-4f) << "axis " << k;
            EXPECT_NEAR(b.velocity[k], a.velocity[k], 1e-4f) << "axis " << k;
        }
        // v += g h, then x += v h, each step.
        const bool falls = c.gravity && !c.frozenY && !c.kinematic;
        const float y = falls ? 100.0f - 9.81f * kStep * kStep * 55 : 100.0f;
        EXPECT_NEAR(a.pose.position.y, y, 1e-4f);
        if (c.kinematic) {
            EXPECT_EQ(b.pose.position, Vec3(50, 100, 0));
        }
    }
}

// Left alone by the solver, a body moves by exactly nothing, so the scene
// keeps its exact position.
TEST(BulletWorld, ABodyTheSolverLeavesAloneMovesByExactlyZero) {
    Rig rig;
    const int body = rig.body(Rig::floating(), Vec3(0.1f, 0.7f, 1e4f));
    rig.bullet.placeInBody(rig.sphere(), body, false, at(Vec3(0.3f, 0, 0)), Vec3(0.5f));
    for (int i = 0; i < 3; ++i) rig.step();
    Vec3 moved(1.0f), velocity(1.0f);
    Quat rotation;
    ASSERT_TRUE(rig.bullet.solvedMotion(body, moved, rotation, velocity));
    EXPECT_EQ(moved, Vec3(0.0f));
    EXPECT_EQ(rig.bodies[0].pose.position, Vec3(0.1f, 0.7f, 1e4f));
}

// A sphere on a box is answered exactly: resting on ground as wide and as
// far out as a level's, it is held straight up, where a general convex test
// leans the normal enough to slide it sideways.
TEST(BulletWorld, ASphereRestingOnWideGroundFarOutIsHeldStraightUp) {
    Rig rig;
    const int ground = rig.box();
    rig.bullet.placeStatic(ground, false, at(Vec3(0, -0.5f, 107.5f)), Vec3(40, 0.5f, 127.5f));
    Settings falling;
    falling.freezeRotation = true;
    const Vec3 start(1.3f, 0.52f, 160.7f);
    const int body = rig.body(falling, start);
    const int ball = rig.sphere();
    rig.bullet.placeInBody(ball, body, false, at(Vec3(0.0f)), Vec3(0.5f));
    Pairs entered;
    for (int i = 0; i < 100; ++i)
        for (const auto& p : rig.step()) entered.push_back(p);
    const Vec3 rest = rig.bodies[0].pose.position;
    EXPECT_EQ(rest.x, start.x);
    EXPECT_EQ(rest.z, start.z);
    EXPECT_NEAR(rest.y, 0.5f, 0.01f);
    EXPECT_EQ(entered, (Pairs{{ground, ball}}));
}

// A sphere whose centre is inside a box leaves through the nearest face,
// whichever of the two is in the body and however the box is turned.
TEST(BulletWorld, ASphereInsideABoxIsPushedOutThroughTheNearestFace) {
    const struct {
        const char* name;
        bool sphereInBody;
        float turn;  // of the box about y, degrees
    } cases[] = {{"sphere in the body", true, 0.0f},
                 {"box in the body", false, 0.0f},
                 {"turned box", true, 90.0f},
                 {"turned box in the body", false, 90.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const Quat turn = glm::angleAxis(glm::radians(c.turn), Vec3(0, 1, 0));
        // The box's +x face is nearest to the sphere's centre, 0.1 inside it.
        const Vec3 face = turn * Vec3(1, 0, 0);
        const Vec3 half(1.0f, 2.0f, 2.0f);
        const Vec3 centre = face * 0.9f;
        const int box = rig.box();
        const int ball = rig.sphere();
        Settings free = Rig::floating();
        if (c.sphereInBody) {
            rig.bullet.placeStatic(box, false, Pose{Vec3(0.0f), turn}, half);
            rig.bullet.placeInBody(ball, rig.body(free, centre), false, at(Vec3(0.0f)), Vec3(0.5f));
        } else {
            rig.bullet.placeStatic(ball, false, at(centre), Vec3(0.5f));
            rig.bullet.placeInBody(box, rig.body(free), false, Pose{Vec3(0.0f), turn}, half);
        }
        const Vec3 before = rig.bodies[0].pose.position;
        EXPECT_EQ(rig.step().size(), 1u);
        const Vec3 moved = rig.bodies[0].pose.position - before;
        const Vec3 away = c.sphereInBody ? face : -face;
        EXPECT_GT(glm::dot(moved, away), 0.0f);
        EXPECT_LT(glm::length(moved - away * glm::dot(moved, away)), 1e-4f * glm::length(moved));
    }
}

// A pair that pushes nothing is computed only while one side would hear its
// entry: a trigger pair by trigger hearers, any other by collision hearers.
// A pair that pushes is always computed, heard or not.
TEST(BulletWorld, APairThatPushesNothingIsComputedOnlyWhileItsEntryIsHeard) {
    constexpr uint32_t kNone = 0, kTriggers = kHearsTriggers, kCollisions = kHearsCollisions;
    const struct {
        const char* name;
        bool triggerBox, kinematic;
        uint32_t boxHears, childHears;
        bool enters;
    } cases[] = {
        {"solid box, nobody hears", false, true, kNone, kNone, false},
        {"solid box, the child hears collisions", false, true, kNone, kCollisions, true},
        {"solid box, the box hears collisions", false, true, kCollisions, kNone, true},
        {"solid box, only triggers heard", false, true, kTriggers, kTriggers, false},
        {"trigger box, the box hears triggers", true, false, kTriggers, kNone, true},
        {"trigger box, only collisions heard", true, false, kCollisions, kCollisions, false},
        {"dynamic body on a solid box pushes", false, false, kNone, kNone, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const int box = rig.box();
        rig.bullet.placeStatic(box, c.triggerBox, at(Vec3(0, -1, 0)), Vec3(4, 1, 4));
        rig.bullet.setHeard(box, c.boxHears);
        Settings s = Rig::floating();
        s.kinematic = c.kinematic;
        const int body = rig.body(s, Vec3(0, 0.4f, 0));
        const int far = rig.sphere();
        const int child = rig.sphere();
        rig.bullet.placeInBody(far, body, false, at(Vec3(0, 5, 0)), Vec3(0.5f));
        rig.bullet.placeInBody(child, body, false, at(Vec3(0.0f)), Vec3(0.5f));
        rig.bullet.setHeard(far, kNone);
        rig.bullet.setHeard(child, c.childHears);
        EXPECT_EQ(rig.step(), c.enters ? (Pairs{{box, child}}) : Pairs{});
        // Heard from now on, while it touches: it enters at the next step.
        rig.bullet.setHeard(child, kTriggers | kCollisions);
        EXPECT_EQ(rig.step(), c.enters ? Pairs{} : (Pairs{{box, child}}));
    }
}

// Settings changed by code after a body joined take effect at its next
// move, and the body keeps ignoring what it ignored.
TEST(BulletWorld, ABodysSettingsChangedAfterItJoinedTakeEffect) {
    for (const bool toKinematic : {true, false}) {
        SCOPED_TRACE(toKinematic ? "made kinematic" : "made dynamic");
        Rig rig;
        Settings s;
        s.freezeRotation = true;
        s.kinematic = !toKinematic;
        const int body = rig.body(s, Vec3(0, 10, 0));
        const int ball = rig.sphere();
        rig.bullet.placeInBody(ball, body, false, at(Vec3(0.0f)), Vec3(0.5f));
        const int other = rig.body(Rig::floating(), Vec3(0, 10.5f, 0));
        rig.bullet.placeInBody(rig.sphere(), other, false, at(Vec3(0.0f)), Vec3(0.5f));
        rig.bullet.ignore(body, other);
        rig.bodies[static_cast<std::size_t>(body)].settings.kinematic = toKinematic;
        EXPECT_TRUE(rig.step().empty());
        const float y = rig.bodies[static_cast<std::size_t>(body)].pose.position.y;
        if (toKinematic)
            EXPECT_EQ(y, 10.0f);
        else
            EXPECT_LT(y, 10.0f);
    }
}

// A body's compound of spheres against static boxes is answered by a path of
// its own; with any other child in the compound, Bullet's compound path
// answers. Both must give the same motion and the same entries: here a
// crowd falls onto the ground and a step, or sweeps through them, once with
// spheres only and once with a speck of a box among them, on a layer kept
// apart from everything, that turns the compound over to Bullet's path.
TEST(BulletWorld, ACrowdOfSpheresOnBoxesMovesAndEntersAsBulletsCompoundPathHasIt) {
    const struct {
        const char* name;
        bool kinematic;
    } cases[] = {{"falling onto them", false}, {"swept through them", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        struct Run {
            std::vector<Pairs> entered;
            std::vector<Vec3> places;
        };
        const auto run = [&c](bool withSpeck) {
            Rig rig;
            rig.layers.set(5, 0, false);
            const int ground = rig.box();
            rig.bullet.placeStatic(ground, false, at(Vec3(0, -0.5f, 0)), Vec3(20, 0.5f, 20));
            const int step = rig.box();
            rig.bullet.placeStatic(step, false, Pose{Vec3(1, 0.2f, 0), glm::angleAxis(0.3f, Vec3(0, 1, 0))},
                                   Vec3(1, 0.3f, 1));
            Settings s;
            s.freezeRotation = true;
            s.kinematic = c.kinematic;
            // Falling, it lands clear of the step on all its spheres at once;
            // swept, they sink into the ground by a little and pass the step.
            const int body = rig.body(s, c.kinematic ? Vec3(-3, 0.28f, 0) : Vec3(-8, 0.9f, 0));
            if (c.kinematic) rig.bodies[0].velocity = Vec3(3, 0, 0);
            for (int i = 0; i < 12; ++i) {
                const float a = 0.52f * static_cast<float>(i);
                const Vec3 place(std::cos(a) * 0.2f * static_cast<float>(i), 0,
                                 std::sin(a) * 0.2f * static_cast<float>(i));
                rig.bullet.placeInBody(rig.sphere(), body, false, at(place), Vec3(0.3f));
            }
            if (withSpeck) {
                const int speck = rig.bullet.addShape(BulletWorld::ShapeKind::Box, ++rig.nextKey, 5);
                rig.bullet.placeInBody(speck, body, false, at(Vec3(0.0f)), Vec3(0.01f));
            }
            Run r;
            for (int i = 0; i < 60; ++i) {
                if (c.kinematic) rig.bodies[0].pose.position += rig.bodies[0].velocity * kStep;
                r.entered.push_back(rig.step());
                r.places.push_back(rig.bodies[0].pose.position);
            }
            return r;
        };
        const Run own = run(false), bullets = run(true);
        std::size_t entries = 0;
        for (std::size_t i = 0; i < own.entered.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "step " << i);
            EXPECT_EQ(own.entered[i], bullets.entered[i]);
            entries += own.entered[i].size();
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(own.places[i][k], bullets.places[i][k], 1e-5f) << "axis " << k;
        }
        // Every sphere met the ground, and swept, some met the step too.
        EXPECT_GE(entries, c.kinematic ? 15u : 12u);
    }
}

// A child that is no sphere joining a compound, or leaving it, moves the
// compound's pairs from one path to the other: the pairs that touch go on
// touching without entering again, and the body stays where it rests.
TEST(BulletWorld, AChildThatIsNoSphereMovesTheCompoundBetweenThePathsWithoutNewEntries) {
    Rig rig;
    const int ground = rig.box();
    rig.bullet.placeStatic(ground, false, at(Vec3(0, -0.5f, 0)), Vec3(20, 0.5f, 20));
    Settings s;
    s.freezeRotation = true;
    const int body = rig.body(s, Vec3(0, 0.5f, 0));
    const int left = rig.sphere(), right = rig.sphere();
    rig.bullet.placeInBody(left, body, false, at(Vec3(-1, 0, 0)), Vec3(0.5f));
    rig.bullet.placeInBody(right, body, false, at(Vec3(1, 0, 0)), Vec3(0.5f));
    EXPECT_EQ(rig.step(), (Pairs{{ground, left}, {ground, right}}));
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(rig.step().empty());
    const float rest = rig.bodies[0].pose.position.y;

    const int block = rig.box();
    rig.bullet.placeInBody(block, body, false, at(Vec3(0, 1, 0)), Vec3(0.25f));  // above the ground
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(rig.step().empty()) << "with the block, step " << i;
    EXPECT_NEAR(rig.bodies[0].pose.position.y, rest, 0.01f);
    rig.bullet.removeShape(block);
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(rig.step().empty()) << "without it, step " << i;
    EXPECT_NEAR(rig.bodies[0].pose.position.y, rest, 0.01f);
}

}  // namespace
}  // namespace throng::test
