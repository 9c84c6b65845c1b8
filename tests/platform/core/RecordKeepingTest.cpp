// What a world keeps as a session goes on: facility calls only while they are
// kept (the count goes on), and no record of a scene once it is unloaded,
// with an object moved out of that scene going to its new parent's.

#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "support/Frames.h"
#include "support/SceneFiles.h"

namespace throng::test {
namespace {

TEST(CallRecorder, UnkeptCallsAreCountedButNotKeptAndKeepingAgainKeepsThePath) {
    World w;
    Object& o = w.createObject("Leader");
    w.record("haptics", "light", &o);
    w.calls().keep(false);
    EXPECT_TRUE(w.calls().records().empty());  // turning keeping off forgets what was kept
    for (int i = 0; i < 3; ++i) w.record("haptics", "light", &o);
    EXPECT_TRUE(w.calls().records().empty());
    EXPECT_EQ(w.calls().count(), 4u);

    w.calls().keep(true);
    w.record("audio", "playOneShot", &o, nlohmann::ordered_json::array({"coin"}));
    ASSERT_EQ(w.calls().records().size(), 1u);
    EXPECT_EQ(w.calls().records()[0].target, "Leader");
    EXPECT_EQ(w.calls().records()[0].args, nlohmann::ordered_json::array({"coin"}));
    w.calls().clear();
    EXPECT_TRUE(w.calls().records().empty());
    EXPECT_EQ(w.calls().count(), 5u);
}

TEST(World, ReplacingScenesAgainAndAgainHoldsNoRecordOfTheUnloadedOnes) {
    SceneWorld s;
    const std::string scene = R"({"objects": [{"name": "A", "children": [{"name": "B"}]}]})";
    s.load(scene);
    s.world.runFrame(kFrameDt);
    const std::size_t held = s.world.sceneRecordCount();
    // In frames, as game code loads, and outside them, as the app's first load.
    for (int i = 0; i < 50; ++i) {
        atFrame(s.world, s.world.frameCount() + 1, [&] { s.world.atEndOfFrame([&] { s.load(scene); }); });
        s.world.runFrame(kFrameDt);
        s.load(scene);
        s.world.runFrame(kFrameDt);
    }
    EXPECT_EQ(s.world.sceneRecordCount(), held);
    ASSERT_EQ(s.world.scenes().size(), 1u);
    EXPECT_NE(s.world.find("A/B"), nullptr);
}

TEST(World, AnObjectMovedUnderAnotherScenesObjectIsInThatSceneAndOutlivesItsOwn) {
    World w;
    Object& keep = w.createObject("Keep");
    w.markSurvivesLoads(keep);
    w.createScene("level");
    Object& gem = w.createObject("Gem");
    Object& spark = w.createObject("Spark", &gem);
    gem.setParent(&keep);
    EXPECT_EQ(gem.scene(), keep.scene());
    EXPECT_EQ(spark.scene(), keep.scene());
    w.unloadAll();
    w.runFrame(kFrameDt);
    ASSERT_EQ(w.find("Keep/Gem/Spark"), &spark);
    // Back to a root of the scene it is now in, not of the one unloaded.
    spark.setParent(nullptr);
    EXPECT_EQ(w.find("Spark"), &spark);
    EXPECT_EQ(spark.scene(), keep.scene());
}

}  // namespace
}  // namespace throng::test
