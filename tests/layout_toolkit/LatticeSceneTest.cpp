/*
 * Loads a scene text in which a grid already has clones from an earlier run, and checks what the
 * grid makes of them. The first test runs the grid again and follows the old clones through
 * references that empty when they are destroyed. The second adds a field that exists only at run
 * time and expects loading to report it.
 */
#include <gtest/gtest.h>

#include <string>

#include "layout_toolkit/OrloGrid.h"
#include "support/MathMatchers.h"
#include "support/SceneFiles.h"

namespace throng::test {
namespace {

// A grid saved after a run: its clones are ordinary children of the file,
// listed in gameObjects (one entry lost to a hand edit).
std::string savedGrid(const std::string& extraField = "") {
    // The extra field is spliced in after the last one, so it has to begin with a comma. The two
    // children share a name: the plain path means the first, and [1] the second.
    return R"({"name": "Level", "objects": [
      {"name": "Crate", "template": true},
      {"name": "Props", "components": [
        {"type": "BoxCollider", "fields": {"size": [2, 0, 0]}},
        {"type": "OrloGrid", "fields": {"Prefab": "Crate", "Padding": [2, 1, 1],
                                        "gameObjects": ["Props/Crate", null, "Props/Crate[1]"])" +
           extraField + R"(}}],
       "children": [{"name": "Crate"}, {"name": "Crate", "position": [2, 0, 0]}]}
    ]})";
}

TEST(LatticeScene, ARunAfterLoadingRemovesTheClonesTheFileListsAndSavesItsOwn) {
    SceneWorld sw;
    sw.world.app().isPlaying = false;
    sw.load(savedGrid());
    auto& grid = sw.component<OrloGrid>("Props");
    const Ref<Object> first(sw.world.find("Props/Crate")), second(sw.world.find("Props/Crate[1]"));
    ASSERT_TRUE(first && second);
    ASSERT_EQ(grid.gameObjects.size(), 3u);

    // The null entry must not stop the removal of the clone listed after it. A size of 2 with a
    // padding of 2 then gives two places, at -1 and 1, where the file had 0 and 2.
    grid.Run();
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), nullptr);
    Object& props = grid.object();
    ASSERT_EQ(props.childCount(), 2u);
    ASSERT_EQ(grid.gameObjects.size(), 2u);
    EXPECT_VEC3_NEAR(props.child(0)->localPosition(), Vec3(-1, 0, 0));
    EXPECT_VEC3_NEAR(props.child(1)->localPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(grid.gameObjects[1].get(), props.child(1));
}

TEST(LatticeScene, RuntimeFieldsAreNeverReadFromAFile) {
    const struct {
        const char* name;
        const char* json;
    } fields[] = {{"positions", R"(, "positions": [[0, 0, 0]])"}, {"_boxCollider", R"(, "_boxCollider": "Props")"}};
    for (const auto& field : fields) {
        SCOPED_TRACE(field.name);
        SceneWorld sw;
        const auto problems = sw.problems(savedGrid(field.json));
        // Exactly one problem also shows that the rest of the text, null entry included, loads
        // without complaint.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find("Props"), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find("OrloGrid"), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(field.name), std::string::npos) << problems[0];
    }
}

}  // namespace
}  // namespace throng::test
