/*
 * Checks the slot a World keeps for a singleton type: who fills it, how far it reaches and when it
 * reads empty. The components below put themselves in their world's slot from onCreate, so adding
 * one to an object is all a test does to fill it. The tests then destroy the holder or load
 * another scene and read the slot again.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "support/Frames.h"
#include "support/SceneFiles.h"

namespace throng::test {
namespace {

// Scene singletons as the game's classes keep them: the last one created
// takes its world's slot.
class Solo : public Component {
    THRONG_COMPONENT(Solo)
protected:
    void onCreate() override { world().singleton<Solo>() = Ref<Solo>(this); }
};

// Differs from Solo in type alone, so a slot shared between types would show.
class Duo : public Component {
    THRONG_COMPONENT(Duo)
protected:
    void onCreate() override { world().singleton<Duo>() = Ref<Duo>(this); }
};

TEST(Singleton, EachWorldAndEachTypeHasItsOwnSlot) {
    World first, second;
    auto& firstSolo = first.createObject("Solo").addComponent<Solo>();
    EXPECT_EQ(first.singleton<Solo>().get(), &firstSolo);
    EXPECT_FALSE(second.singleton<Solo>()) << "made in the other world";
    EXPECT_FALSE(first.singleton<Duo>()) << "another type's slot";

    auto& secondSolo = second.createObject("Solo").addComponent<Solo>();
    // Filling Duo's slot in the first world must leave Solo's there as it was.
    auto& duo = first.createObject("Duo").addComponent<Duo>();
    EXPECT_EQ(first.singleton<Solo>().get(), &firstSolo);
    EXPECT_EQ(second.singleton<Solo>().get(), &secondSolo);
    EXPECT_EQ(first.singleton<Duo>().get(), &duo);

    // One world's singleton going leaves the other world's in place.
    first.destroyImmediate(firstSolo.object());
    EXPECT_FALSE(first.singleton<Solo>());
    EXPECT_EQ(second.singleton<Solo>().get(), &secondSolo);
}

TEST(Singleton, ReadsEmptyFromTheEndOfTheFrameThatDestroysIt) {
    World world;
    auto& solo = world.createObject("Solo").addComponent<Solo>();
    bool seenInThatFrame = false;
    atFrame(world, 1, [&] {
        // This destroy is deferred: the slot still gives the component right after the call and
        // reads empty once runFrame returns.
        world.destroy(solo.object());
        seenInThatFrame = world.singleton<Solo>().get() == &solo;
    });
    world.runFrame(kFrameDt);
    EXPECT_TRUE(seenInThatFrame);
    EXPECT_FALSE(world.singleton<Solo>());
    EXPECT_TRUE(world.singleton<Solo>().isSet()) << "still names what it held, as any destroyed Ref does";
}

TEST(Singleton, OneThatSurvivesSceneLoadsKeepsItsSlotAndOneThatGoesWithItsSceneReadsEmpty) {
    SceneWorld sw;
    World& world = sw.world;
    sw.load(R"({"objects": [{"name": "Level"}]})");
    Object& keeper = world.createObject("Keeper");
    auto& solo = keeper.addComponent<Solo>();
    world.markSurvivesLoads(keeper);
    // Not marked to survive, so it goes with the scene while Keeper stays.
    world.createObject("Gone").addComponent<Duo>();
    ASSERT_TRUE(world.singleton<Duo>());

    sw.load(R"({"objects": [{"name": "Next"}]})");
    // The frame lets the load and the removals it causes finish before the slots are read.
    stepFrames(world, 1);
    EXPECT_EQ(world.singleton<Solo>().get(), &solo);
    EXPECT_FALSE(world.singleton<Duo>());
}

}  // namespace
}  // namespace throng::test
