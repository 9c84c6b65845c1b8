// The scene writer: a scene written back is its file while nothing changed,
// and says exactly what changed otherwise, in the file's own terms.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/GameComponents.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneWriter.h"
#include "support/TempDir.h"

namespace throng::test {
namespace {

namespace fs = std::filesystem;

// A world in edit mode with the game's types, on the checkout's assets.
struct EditedScene {
    World world;
    Assets assets{THRONG_TEST_ASSETS};
    SceneLoader* loader = nullptr;
    EditedScene() {
        registerAllComponents();
        world.setMode(WorldMode::Edit);
        loader = &SceneManager::install(world, assets).loader();
    }
    Scene& load(const fs::path& file) { return loader->loadReplacingPath(file); }
};

TEST(SceneWriter, EveryShippedSceneWritesBackByteForByte) {
    int scenes = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(THRONG_TEST_ASSETS) / "scenes")) {
        if (entry.path().filename() == "build.json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        EditedScene e;
        const std::string text = readText(entry.path());
        Scene& s = e.load(entry.path());
        const SceneWriter writer(e.world, s, *e.loader, text);
        EXPECT_EQ(writer.write(), text);
        ++scenes;
    }
    EXPECT_GE(scenes, 7);  // the core scene, the demo and the five levels at least
}

const char* const kFixture = R"({
 "name": "fixture",
 "objects": [
  {"name": "Box", "position": [1.0, 0, 2.50], "components": [{"type": "BoxCollider", "fields": {"size": [2, 1, 1]}}]},
  {"name": "Gem", "instance": "diamond.json", "position": [0, 0, 5]},
  {"name": "Gone"}
 ]
})";

// The fixture, loaded in edit mode from its file, with its writer.
struct FixtureScene {
    TempDir dir{"throng-writer"};
    EditedScene edited;
    Scene& scene;
    SceneWriter writer;
    FixtureScene() : scene(loadFixture()), writer(edited.world, scene, *edited.loader, kFixture) {}
    Scene& loadFixture() {
        writeText(dir / "fixture.json", kFixture);
        return edited.load(dir / "fixture.json");
    }
};

TEST(SceneWriter, WritesWhatChangedAndKeepsTheRestAsTheFileHadIt) {
    FixtureScene f;
    EditedScene& e = f.edited;
    Scene& s = f.scene;
    const SceneWriter& writer = f.writer;

    Object& box = *e.world.findInScene(s, "Box");
    box.getComponent<BoxCollider>()->isTrigger = true;
    Object& gem = *e.world.findInScene(s, "Gem");
    gem.setLocalPosition(Vec3(0, 0, 6));
    gem.getComponent<SphereCollider>()->radius = 0.75f;
    Object& placed = e.world.createObject("Placed", &box);
    placed.addComponent<SphereCollider>().radius = 2;
    e.world.destroyImmediate(*e.world.findInScene(s, "Gone"));

    const std::string text = writer.write();
    const Json expected = Json::parse(R"({"name": "fixture", "objects": [
      {"name": "Box", "position": [1.0, 0, 2.50],
       "components": [{"type": "BoxCollider", "fields": {"size": [2, 1, 1], "isTrigger": true}}],
       "children": [{"name": "Placed", "components": [{"type": "SphereCollider", "fields": {"radius": 2}}]}]},
      {"name": "Gem", "instance": "diamond.json", "position": [0, 0, 6],
       "components": [{"type": "SphereCollider", "fields": {"radius": 0.75}}]}
    ]})");
    EXPECT_EQ(Json::parse(text), expected) << text;
    // Unchanged numbers keep the file's own text; the layout is the shipped levels'.
    EXPECT_NE(text.find("2.5"), std::string::npos);
    EXPECT_EQ(text.rfind("{\n \"name\": \"fixture\",\n \"objects\": [\n  {\n   \"name\": \"Box\",", 0), 0u) << text;
}

TEST(SceneWriter, AChangeToATemplatesOwnObjectIsRefusedByPath) {
    FixtureScene f;
    EditedScene& e = f.edited;
    Scene& s = f.scene;
    const SceneWriter& writer = f.writer;
    e.world.findInScene(s, "Gem/Burst")->setActive(true);
    try {
        (void)writer.write();
        FAIL() << "written";
    } catch (const SceneWriteError& err) {
        EXPECT_NE(std::string(err.what()).find("object 'Gem/Burst'"), std::string::npos) << err.what();
    }
}

}  // namespace
}  // namespace throng::test
