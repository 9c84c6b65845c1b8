/*
 * Loads a small scene with one diamond and several possible touchers, and checks who can collect
 * it and what follows. Touches are sent as trigger events within a frame, and the results are read
 * from the level's diamond count, the recorded haptic calls, and Refs to the diamond and its
 * burst. The Refs matter because a collected diamond is destroyed, while its burst lives on for a
 * while.
 */
#include <gtest/gtest.h>

#include <string>

#include "level_objects/DiamondGem.h"
#include "level_objects/DiamondsInLevelManager.h"
#include "platform/physics/Collider.h"
#include "support/Frames.h"
#include "support/MathMatchers.h"
#include "support/SceneFiles.h"

namespace throng::test {
namespace {

// A diamond with its burst, the leader, two of the player's runners, an
// opponent's runner and a prop, each far from the others.
constexpr const char* kDiamondScene = R"({
  "objects": [
    {"name": "Diamonds", "components": [{"type": "DiamondsInLevelManager"}]},
    {"name": "Haptics", "components": [{"type": "HapticManager"}]},
    {"name": "Diamond", "position": [3, 0, 7], "components": [
        {"type": "DiamondGem", "fields": {"explodeFx": "Diamond/Burst"}},
        {"type": "SphereCollider", "fields": {"isTrigger": true}}],
     "children": [{"name": "Burst", "active": false, "position": [0, 1, 0]}]},
    {"name": "Leader", "position": [0, 0, -50], "components": [{"type": "PlayerMovement"}, {"type": "SphereCollider"}]},
    {"name": "Ours", "position": [20, 0, 0], "components": [
        {"type": "FameCurrency", "fields": {"isPlayer": true}}, {"type": "SphereCollider"}]},
    {"name": "Ours", "position": [30, 0, 0], "components": [
        {"type": "FameCurrency", "fields": {"isPlayer": true}}, {"type": "SphereCollider"}]},
    {"name": "Theirs", "position": [100, 0, 0], "components": [
        {"type": "FameCurrency", "fields": {"isPlayer": false}}, {"type": "SphereCollider"}]},
    {"name": "Prop", "position": [-40, 0, 0], "components": [{"type": "BoxCollider"}]}
  ]
})";

struct DiamondWorld {
    SceneWorld scene;
    // Refers into scene, so scene has to be declared before it.
    World& world = scene.world;
    DiamondGem* gem = nullptr;
    Ref<Object> diamond, burst;

    DiamondWorld() {
        scene.load(kDiamondScene);
        gem = &scene.component<DiamondGem>("Diamond");
        diamond = world.find("Diamond");
        // Taken from the gem before any touch, because a collected burst is no longer under the
        // diamond and the gem itself is gone.
        burst = gem->explodeFx;
        // The scene's first frame runs here, so the first touch falls in frame 2.
        world.runFrame(kFrameDt);
    }
    Collider& collider(const char* path) { return *world.find(path)->getComponent<Collider>(); }
    // Every toucher is delivered in the same physics step of the next frame.
    void touch(std::initializer_list<const char*> paths) {
        // The copied initializer_list still refers to the caller's array, which lives until touch
        // returns. The callback therefore has to run in the runFrame below and not later.
        atFrame(world, world.frameCount() + 1, [this, paths] {
            for (const char* p : paths) World::triggerEnter(*gem, collider(p));
        });
        world.runFrame(kFrameDt);
    }
    int softTaps() const {
        int n = 0;
        for (const auto& r : world.calls().records())
            if (r.facility == "haptics" && r.call == "soft") ++n;
        return n;
    }
    int count() const { return DiamondsInLevelManager::instance(world)->returnTotalDiamonds(); }
};

TEST(Diamond, IsCollectedByTheLeaderAndThePlayersRunnersOnly) {
    const struct {
        const char* toucher;
        bool collects;
    } cases[] = {
        {"Leader", true},
        {"Ours", true},
        {"Theirs", false},
        {"Prop", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toucher);
        DiamondWorld w;
        w.touch({c.toucher});
        EXPECT_EQ(w.count(), c.collects ? 1 : 0);
        EXPECT_EQ(w.softTaps(), c.collects ? 1 : 0);
        // The Ref is false once the diamond is destroyed, so it should be false exactly when the
        // diamond was collected.
        EXPECT_EQ(static_cast<bool>(w.diamond), !c.collects);
        ASSERT_TRUE(w.burst);
        EXPECT_EQ(w.burst->activeSelf(), c.collects);
    }
}

TEST(Diamond, CountsOnceWhenTheLeaderAndRunnersTouchItInOneStep) {
    DiamondWorld w;
    // Ours[1] is the second object of that name. The diamond is destroyed only later than the
    // first touch, so the other three still reach it and must not count again.
    w.touch({"Ours", "Leader", "Ours[1]", "Leader"});
    EXPECT_EQ(w.count(), 1);
    EXPECT_EQ(w.softTaps(), 1);
    EXPECT_FALSE(w.diamond);
}

TEST(Diamond, BurstStaysWhereTheDiamondWasForThreeSeconds) {
    DiamondWorld w;
    w.touch({"Leader"});  // frame 2
    ASSERT_TRUE(w.burst);
    // The burst has no parent now; left under the diamond it would have been destroyed with it.
    EXPECT_EQ(w.burst->parent(), nullptr);
    EXPECT_TRUE(w.burst->activeInHierarchy());
    // The diamond's (3, 0, 7) plus the burst's own offset of (0, 1, 0).
    EXPECT_VEC3_NEAR(w.burst->position(), Vec3(3, 1, 7));
    // Ends at frame 2 + 179 = 181, the last one in which the burst should exist at 60 frames a
    // second.
    stepFrames(w.world, 179);
    EXPECT_TRUE(w.burst);
    w.world.runFrame(kFrameDt);  // frame 182: 3 s after frame 2
    EXPECT_FALSE(w.burst);
}

TEST(Diamond, CountsEveryDiamondOfTheLevel) {
    DiamondWorld w;
    Object& second = w.world.clone(*w.diamond);  // before the first is taken
    w.touch({"Leader"});
    auto* gem = second.getComponent<DiamondGem>();
    // The touch helper sends to the first diamond, which is gone by now, so the event for the
    // second is sent directly.
    atFrame(w.world, w.world.frameCount() + 1, [&] { World::triggerEnter(*gem, w.collider("Ours")); });
    w.world.runFrame(kFrameDt);
    EXPECT_EQ(w.count(), 2);
}

}  // namespace
}  // namespace throng::test
