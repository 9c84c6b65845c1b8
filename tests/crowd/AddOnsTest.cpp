/*
 * Checks four small crowd components in running worlds: the choice of a runner's look, a delayed
 * turn to a heading, an object held at a target, and extra gravity on a body. Each test builds its
 * own world, from scene text or object by object, and reads active flags, poses, velocities or
 * recorded calls. Timing matters: looks must be settled before a frame runs, while the other
 * effects are read after frames of known length.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "crowd/FakeGravity.h"
#include "crowd/FixIK.h"
#include "crowd/FollowHand.h"
#include "crowd/RandomCrowdSkin.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/Frames.h"
#include "support/MathMatchers.h"
#include "support/SceneFiles.h"

namespace throng::test {
namespace {

// A runner template whose three looks are all switched on, as a designer
// might leave it, and a runner placed in the level with one look, switched off.
const char* kSkinScene = R"({"objects": [
    {"name": "Runner", "template": true,
     "components": [{"type": "RandomCrowdSkin", "fields": {"allSkins": ["@red", "@blue", "@green"]}}],
     "children": [{"name": "Red", "id": "red"}, {"name": "Blue", "id": "blue"}, {"name": "Green", "id": "green"}]},
    {"name": "Crowd"},
    {"name": "Solo",
     "components": [{"type": "RandomCrowdSkin", "fields": {"allSkins": ["Solo/Only"]}}],
     "children": [{"name": "Only", "active": false}]}
]})";

// No frame is run, so loading alone must switch the look on.
TEST(RandomCrowdSkin, ALoneLookIsAlwaysTheOneShown) {
    SceneWorld w;
    w.load(kSkinScene);
    EXPECT_TRUE(w.world.find("Solo/Only")->activeSelf());
}

// If the three looks are equally likely, the chance that 60 clones miss one is about 3 * (2/3)^60,
// below one in a billion.
TEST(RandomCrowdSkin, EachClonedRunnerShowsExactlyOneLookAndEveryLookTurnsUp) {
    SceneWorld w;
    w.load(kSkinScene);
    Object& crowd = *w.world.find("Crowd");
    const Object& runner = *w.world.find("Runner");
    std::array<int, 3> shown{};
    for (int i = 0; i < 60; ++i) {
        Object& clone = w.world.clone(runner, &crowd);
        // Chosen on creation: right after the clone call, before any frame.
        int active = 0, which = -1;
        for (std::size_t k = 0; k < clone.childCount(); ++k)
            if (clone.child(k)->activeSelf()) ++active, which = static_cast<int>(k);
        // Must end the test: with no active look, which is still -1 and the cast below would index
        // far outside shown.
        ASSERT_EQ(active, 1) << "clone " << i;
        ++shown[static_cast<std::size_t>(which)];
    }
    for (int k = 0; k < 3; ++k) EXPECT_GT(shown[static_cast<std::size_t>(k)], 0) << "look " << k;
    // The template itself is left as it was.
    for (const Object* look : runner.children()) EXPECT_TRUE(look->activeSelf());
}

// The rig's 30 degrees tell world from local rotation: -130 applied locally would end at -100 in
// the world. The turn starts 30 frames after creation, at frame 40, and takes 15 more, to frame
// 55.
TEST(FixIK, TurnsToItsHeadingBetweenHalfAndThreeQuartersOfASecondAfterCreation) {
    World world;
    Object& parent = world.createObject("Rig");
    parent.setLocalEulerAngles(Vec3(0, 30, 0));
    Object* body = nullptr;
    // Created in frame 10, at game time t = 10/60 s.
    atFrame(world, 10, [&] {
        body = &world.createObject("Body", &parent);
        body->addComponent<FixIK>();
    });
    stepFrames(world, 40);  // t + 0.5 s
    ASSERT_NE(body, nullptr);
    EXPECT_QUAT_SAME_ROTATION(body->rotation(), vec::fromEuler(Vec3(0, 30, 0)));
    stepFrames(world, 14);
    EXPECT_FALSE(sameRotation("", "", body->rotation(), vec::fromEuler(FixIK::kHeading)));
    world.runFrame(kFrameDt);  // t + 0.75 s
    EXPECT_QUAT_SAME_ROTATION(body->rotation(), vec::fromEuler(Vec3(0, -130, 0)));
    stepFrames(world, 30);
    EXPECT_QUAT_SAME_ROTATION(body->rotation(), vec::fromEuler(Vec3(0, -130, 0)));
    // After 30 further frames the last call on record is still the turn; its 0.25 is the time in
    // seconds from 0.5 to 0.75.
    const auto& r = world.calls().records().back();
    EXPECT_EQ(r.call, "rotateWorld");
    EXPECT_EQ(r.args, Json::parse("[[0, -130, 0], 0.25]"));
}

// At the first place the hand is at (0, 2, -2): its local (1, 1, 0) doubled, then turned by 90
// degrees. The item belongs at (0, 1, -2); an offset scaled with the character would give (0, 0,
// -2).
TEST(FollowHand, KeepsItsObjectAtTheTargetLessTheOffsetInWorldSpace) {
    SceneWorld w;
    w.load(R"({"objects": [
        {"name": "Character", "euler": [0, 90, 0], "scale": [2, 2, 2],
         "children": [{"name": "Hand", "position": [1, 1, 0]}]},
        {"name": "Holder", "position": [5, 0, 0], "euler": [0, -45, 0],
         "children": [{"name": "Item", "euler": [0, 45, 0],
                       "components": [{"type": "FollowHand", "fields": {"target": "Character/Hand", "offset": [0, 1, 0]}}]}]}
    ]})");
    Object& character = *w.world.find("Character");
    const Object& hand = *w.world.find("Character/Hand");
    const Object& item = *w.world.find("Holder/Item");
    for (const Vec3& at : {Vec3(0, 0, 0), Vec3(-2, 3, 7)}) {
        character.setPosition(at);
        w.world.runFrame(kFrameDt);
        EXPECT_VEC3_NEAR(item.position(), hand.position() - Vec3(0, 1, 0));
    }
    // The holder's -45 degrees and the item's own 45 cancel out, which leaves the identity.
    EXPECT_QUAT_SAME_ROTATION(item.rotation(), Quat(1, 0, 0, 0)) << "its rotation is its own";
}

TEST(FakeGravity, AddsTheMissingPullEachStepWhateverTheMassAndTheColliders) {
    const struct {
        const char* name;
        const char* factor;  // null: the default
        float gravity;
        float factorValue;
        bool triggers = false;  // the bodies' only colliders are triggers
    } cases[] = {
        {"default factor", nullptr, -9.81f, 10.0f},
        {"factor 1 adds nothing", "1", -9.81f, 1.0f},
        {"below 1 falls slower", "0.5", -9.81f, 0.5f},
        {"the engine's gravity changed", "3", -20.0f, 3.0f},
        {"bodies with only a trigger", nullptr, -9.81f, 10.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneWorld w;
        // A null factor leaves the field out, so the component's own default is tested.
        const std::string fields =
            std::string(R"("rb": "Heavy")") + (c.factor ? R"(, "fakeGravity": )" + std::string(c.factor) : "");
        const std::string collider = std::string(R"({"type": "SphereCollider", "fields": {"isTrigger": )") +
                                     (c.triggers ? "true" : "false") + "}}";
        w.load(std::string(R"({"objects": [
            {"name": "Heavy", "position": [0, 100, 0],
             "components": [{"type": "Body", "fields": {"mass": 5}}, )") +
               collider + R"(,
                            {"type": "FakeGravity", "fields": {)" +
               fields + R"(}}]},
            {"name": "Plain", "position": [50, 100, 0],
             "components": [{"type": "Body"}, )" +
               collider + R"(]}
        ]})");
        PhysicsWorld::of(w.world).setGravity(Vec3(0, c.gravity, 0));
        const Body& heavy = w.component<Body>("Heavy");
        const Body& plain = w.component<Body>("Plain");
        constexpr int kSteps = 5;
        for (int step = 1; step <= kSteps; ++step) {
            w.world.runFrame(0.02);  // one physics step a frame
            // Factor 3 under -20 adds -20 * 2 * 0.02 = -0.8 a step, -4 after five; factor 1 adds
            // 0.
            const float extra = c.gravity * (c.factorValue - 1.0f) * 0.02f * static_cast<float>(step);
            EXPECT_NEAR(heavy.velocity.y - plain.velocity.y, extra, 1e-3f) << "step " << step;
        }
        // With the engine's own pull on top, it falls as if gravity were that many times as strong.
        EXPECT_NEAR(heavy.velocity.y, plain.velocity.y * c.factorValue, 1e-3f);
        EXPECT_FLOAT_EQ(heavy.velocity.x, 0.0f);
        // And it moves by that velocity, step by step.
        const float fell = c.gravity * c.factorValue * 0.02f * 0.02f * kSteps * (kSteps + 1) / 2;
        // Velocity changes before position in each step, so the fall sums 1 + 2 + 3 + 4 + 5 = 15
        // shares of gravity * factor * 0.02 * 0.02, about -0.59 for -9.81 and 10. Moving first
        // would give only 10 shares.
        EXPECT_NEAR(heavy.object().position().y, 100 + fell, 1e-3f);
    }
}

}  // namespace
}  // namespace throng::test
