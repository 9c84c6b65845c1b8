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

}  // namespace
}  // namespace throng::test
