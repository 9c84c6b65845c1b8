// Scene entries that place a template file ("instance"): the copy keeps the
// template's tree and inner references, and the entry's keys lay over it.

#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "support/SceneFiles.h"

namespace throng::test {
namespace {

TEST(Instances, ACopyOfTheTemplateWithTheEntrysKeysLaidOverIt) {
    SceneWorld s;
    s.load(R"({"objects": [
      {"instance": "runner.json", "position": [5, 0, 0]},
      {"instance": "runner.json", "name": "Fast", "active": false,
       "components": [{"type": "SceneProbe", "fields": {"speed": 7}}, {"type": "SphereCollider"}],
       "children": [{"name": "Flag"}]}
    ]})");
    World& w = s.world;
    Object* plain = w.find("Runner");
    Object* fast = w.find("Fast");
    ASSERT_TRUE(plain && fast);
    // Position from the entry; everything else from the template.
    EXPECT_EQ(plain->localPosition(), Vec3(5, 0, 0));
    EXPECT_EQ(fast->localPosition(), Vec3(0, 0, 1));
    EXPECT_FALSE(fast->activeSelf());
    EXPECT_TRUE(plain->activeSelf());
    // A listed type the template has is patched, not added; another is added.
    EXPECT_EQ(fast->getComponents<SceneProbe>().size(), 1u);
    EXPECT_EQ(fast->getComponent<SceneProbe>()->speed, 7.0f);
    EXPECT_EQ(plain->getComponent<SceneProbe>()->speed, 0.0f);
    EXPECT_NE(fast->getComponent<SphereCollider>(), nullptr);
    // Its own children, then the entry's.
    ASSERT_EQ(fast->childCount(), 2u);
    EXPECT_EQ(fast->child(0)->name(), "Hat");
    EXPECT_EQ(fast->child(1)->name(), "Flag");
    // References inside the template point into each copy.
    EXPECT_EQ(plain->getComponent<SceneProbe>()->target.get(), w.find("Runner/Hat"));
    EXPECT_EQ(fast->getComponent<SceneProbe>()->target.get(), w.find("Fast/Hat"));
}

TEST(Instances, OnAPlainObjectASecondComponentOfATypeIsAddedAndRangesAreChecked) {
    SceneWorld s;
    s.load(R"({"objects": [{"name": "Two", "components": [
      {"type": "SceneProbe", "fields": {"speed": 1}}, {"type": "SceneProbe", "fields": {"speed": 2}}]}]})");
    EXPECT_EQ(s.world.find("Two")->getComponents<SceneProbe>().size(), 2u);

    const auto problems = s.problems(R"({"objects": [{"name": "Ball", "components": [
      {"type": "SphereCollider", "fields": {"layer": 40}}]}]})");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("field 'SphereCollider.layer'"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("outside 0 to 31"), std::string::npos) << problems[0];
}

TEST(Instances, AnInstanceOfAMissingOrEscapingFileIsAProblemOnItsEntry) {
    SceneWorld s;
    for (const char* file : {"nothing.json", "../x.json"}) {
        const auto problems =
            s.problems(std::string(R"({"objects": [{"instance": ")") + file + R"(", "name": "Gone"}]})");
        ASSERT_FALSE(problems.empty()) << file;
        EXPECT_NE(problems[0].find("field 'instance'"), std::string::npos) << problems[0];
    }
}

// One assets folder serves every load of a run: a template or scene file
// rewritten between two loads is built as it is now.
TEST(Instances, AFileRewrittenBetweenTwoLoadsIsBuiltAsItIsNow) {
    registerSceneProbes();
    TempDir dir;
    const auto root = dir / "assets";
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "templates");
    auto write = [&](int templateSpeed, int sceneSpeed) {
        writeText(root / "templates" / "t.json",
                  R"({"objects": [{"name": "T", "components": [{"type": "SceneProbe", "fields": {"speed": )" +
                      std::to_string(templateSpeed) + "}}]}]}");
        writeText(root / "scenes" / "s.json",
                  R"({"objects": [{"instance": "t.json", "name": "A"},
                                  {"name": "B", "components": [{"type": "SceneProbe", "fields": {"speed": )" +
                      std::to_string(sceneSpeed) + "}}]}]}");
    };
    const Assets assets(root);
    auto speeds = [&](World& w) {
        return std::pair(w.find("A")->getComponent<SceneProbe>()->speed,
                         w.find("B")->getComponent<SceneProbe>()->speed);
    };
    write(1, 1);
    World first;
    SceneLoader firstLoader(first, assets);
    firstLoader.loadReplacing("scenes/s.json");
    EXPECT_EQ(speeds(first), std::pair(1.0f, 1.0f));

    write(2, 3);  // the same lengths
    firstLoader.loadReplacing("scenes/s.json");
    EXPECT_EQ(speeds(first).second, 3.0f) << "the scene file as it is now";
    World second;
    SceneLoader secondLoader(second, assets);
    secondLoader.loadReplacing("scenes/s.json");
    EXPECT_EQ(speeds(second), std::pair(2.0f, 3.0f)) << "a new world builds the template file as it is now";
}

}  // namespace
}  // namespace throng::test
