// Loading build-list scenes from game code: when a load takes effect, what
// survives it, and what a failed load leaves.

#include <gtest/gtest.h>

#include "platform/scene/SceneManager.h"
#include "platform/scene/StateDump.h"
#include "support/Frames.h"
#include "support/SceneFiles.h"

namespace throng::test {
namespace {

struct Managed : SceneWorld {
    Managed() : scenes(SceneManager::install(world, assets)) { scenes.loader().loadBuildIndex(0); }
    SceneManager& scenes;
};

TEST(SceneManager, ASyncLoadHappensAtTheEndOfTheRequestingFrameAndAnAsyncOneAFrameLater) {
    Managed m;
    World& w = m.world;
    atFrame(w, 2, [&] { m.scenes.loadScene(1); });
    w.runFrame(kFrameDt);
    w.runFrame(kFrameDt);
    EXPECT_EQ(w.find("Keep"), nullptr);
    EXPECT_NE(w.find("Elsewhere"), nullptr);

    std::shared_ptr<const AsyncSceneLoad> load;
    atFrame(w, 3, [&] { load = m.scenes.loadSceneAsync(0); });
    w.runFrame(kFrameDt);  // frame 3: requested
    ASSERT_TRUE(load);
    EXPECT_FALSE(load->isDone);
    EXPECT_NE(w.find("Elsewhere"), nullptr);
    w.runFrame(kFrameDt);  // frame 4: created at its end
    EXPECT_TRUE(load->isDone);
    EXPECT_NE(w.find("Keep"), nullptr);
    EXPECT_EQ(w.find("Elsewhere"), nullptr);
}

TEST(SceneManager, ASurvivorStaysThroughLoadsUnderTheNameOfItsSceneUntilDestroyed) {
    Managed m;
    World& w = m.world;
    Object* keep = w.find("Keep");
    m.scenes.markSurvivesLoads(*keep->child(0));  // marks the whole tree from its root
    m.scenes.loadScene(1);
    ASSERT_EQ(w.find("Keep"), keep);
    EXPECT_NE(w.find("Elsewhere"), nullptr);
    const Json dump = dumpState(w);
    bool listed = false;
    for (const Json& o : dump["objects"])
        if (o["path"] == "Keep") {
            listed = true;
            EXPECT_EQ(o["scene"], "good");
        }
    EXPECT_TRUE(listed);
    // Loading the same scene again makes a second Keep in that scene; the
    // survivor, listed first, is still the one a path finds.
    m.scenes.loadScene(0);
    EXPECT_EQ(w.find("Keep"), keep);
    Ref<Object> survivor(keep);
    w.destroyImmediate(*keep);
    EXPECT_FALSE(survivor);
    ASSERT_NE(w.find("Keep"), nullptr);
    EXPECT_EQ(w.find("Keep")->originScene(), "good");
}

TEST(SceneManager, AFailedLoadLeavesTheLoadedSceneAndSaysSo) {
    Managed m;
    World& w = m.world;
    auto load = m.scenes.loadSceneAsync(2);  // bad.json
    w.runFrame(kFrameDt);
    w.runFrame(kFrameDt);
    EXPECT_TRUE(load->failed);
    EXPECT_FALSE(load->isDone);
    EXPECT_NE(w.find("Keep"), nullptr);
}

}  // namespace
}  // namespace throng::test
