#include <gtest/gtest.h>

#include <string>

#include "support/MathMatchers.h"
#include "support/SceneFiles.h"

namespace throng::test {
namespace {

// A template runner whose references point inside its own tree and outside
// it, under a parent that is moved and turned so local and world differ.
constexpr const char* kCrowdScene = R"({"name": "crowd", "objects": [
    {"name": "Track", "components": [{"type": "SceneProbe"}]},
    {"name": "Templates", "position": [100, 0, 0], "children": [
        {"name": "Runner", "template": true, "position": [1, 2, 3], "euler": [0, 90, 0],
         "components": [{"type": "SceneProbe", "fields": {
             "speed": 2.5, "target": "Templates/Runner/Hat", "partner": "Templates/Runner/Hat#SceneProbe",
             "others": ["Templates/Runner", "Track"]}}],
         "children": [{"name": "Hat", "components": [{"type": "SceneProbe",
             "fields": {"target": "Track", "partner": "Track"}}]}]}
    ]},
    {"name": "Crowd", "position": [10, 0, -5], "euler": [0, -90, 0],
     "components": [{"type": "SceneSpawner", "fields": {"prefab": "Templates/Runner"}}]}
]})";

TEST(Clone, DeepCopyRemapsReferencesIntoTheCopyAndKeepsThoseOutside) {
    SceneWorld w;
    SceneProbe::log.clear();
    w.load(kCrowdScene);
    // The template is kept inactive: its components never ran.
    EXPECT_EQ(takeLog(SceneProbe::log), (CallLog{"Track:create", "Track:enable"}));
    Object& crowd = *w.world.find("Crowd");
    Object& original = *crowd.getComponent<SceneSpawner>()->prefab.get();
    original.getComponent<SceneProbe>()->frames = 7;  // run-time state is copied too

    Object& clone = w.world.clone(original, &crowd);

    ASSERT_EQ(clone.childCount(), 1u);
    Object& hat = *clone.child(0);
    Object& track = *w.world.find("Track");
    SceneProbe& rp = *clone.getComponent<SceneProbe>();
    SceneProbe& hp = *hat.getComponent<SceneProbe>();
    EXPECT_EQ(w.world.pathOf(clone), "Crowd/Runner");
    EXPECT_EQ(hat.name(), "Hat");
    EXPECT_FLOAT_EQ(rp.speed, 2.5f);
    EXPECT_EQ(rp.frames, 7);
    EXPECT_EQ(rp.target.get(), &hat);
    EXPECT_EQ(rp.partner.get(), &hp);
    ASSERT_EQ(rp.others.size(), 2u);
    EXPECT_EQ(rp.others[0].get(), &clone);
    EXPECT_EQ(rp.others[1].get(), &track);
    EXPECT_EQ(hp.target.get(), &track);
    EXPECT_EQ(hp.partner.get(), track.getComponent<SceneProbe>());
    // The template itself is untouched.
    EXPECT_EQ(original.getComponent<SceneProbe>()->target.get(), original.child(0));

    EXPECT_TRUE(clone.activeInHierarchy());
    EXPECT_TRUE(hat.activeInHierarchy());
    EXPECT_FALSE(clone.isTemplate());
    EXPECT_TRUE(original.isTemplate());
    EXPECT_FALSE(original.activeInHierarchy());

    // The template's local transform, now relative to the new parent.
    EXPECT_VEC3_NEAR(clone.localPosition(), Vec3(1, 2, 3));
    EXPECT_QUAT_SAME_ROTATION(clone.localRotation(), original.localRotation());
    EXPECT_VEC3_NEAR(clone.position(), crowd.transformPoint(Vec3(1, 2, 3)));

    // Callbacks only once the whole copy exists, parent before child, with
    // the copy's references already pointing into the copy.
    EXPECT_EQ(takeLog(SceneProbe::log), (CallLog{"Crowd/Runner:create", "Crowd/Runner:enable",
                                                 "Crowd/Runner/Hat:create", "Crowd/Runner/Hat:enable"}));
    EXPECT_EQ(rp.seenAtCreate, "Crowd/Runner/Hat|Crowd/Runner/Hat");
    EXPECT_EQ(hp.seenAtCreate, "Track|Track");
}

TEST(Clone, ClonesKeepTheTemplateNameAndSiblingsArePathedByIndex) {
    SceneWorld w;
    w.load(kCrowdScene);
    Object& crowd = *w.world.find("Crowd");
    const Object& original = *crowd.getComponent<SceneSpawner>()->prefab.get();
    Object* clones[3];
    for (Object*& c : clones) c = &w.world.clone(original, &crowd);

    const char* paths[] = {"Crowd/Runner", "Crowd/Runner[1]", "Crowd/Runner[2]"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(clones[i]->name(), "Runner");
        EXPECT_EQ(w.world.pathOf(*clones[i]), paths[i]);
        EXPECT_EQ(w.world.find(paths[i]), clones[i]);
        // Each copy points into itself, not into the first copy.
        SceneProbe& p = *clones[i]->getComponent<SceneProbe>();
        EXPECT_EQ(p.target.get(), clones[i]->child(0));
        EXPECT_EQ(p.seenAtCreate, std::string(paths[i]) + "/Hat|" + paths[i] + "/Hat");
    }

    // Without a parent the clone is a root of the active scene.
    Object& loose = w.world.clone(original);
    EXPECT_EQ(loose.parent(), nullptr);
    EXPECT_EQ(w.world.pathOf(loose), "Runner");
    EXPECT_EQ(loose.scene(), w.world.activeScene());
    EXPECT_TRUE(loose.activeInHierarchy());
}

TEST(Clone, FileTemplateLoadsOnceAndClonesLikeAnInSceneOne) {
    SceneWorld w;
    SceneProbe::log.clear();
    const std::string scene = R"({"objects": [
        {"name": "Crowd", "components": [{"type": "SceneSpawner", "fields": {"prefab": {"file": "runner.json"}}}]},
        {"name": "Other", "components": [{"type": "SceneSpawner", "fields": {"prefab": {"file": "runner.json"}}}]}
    ]})";
    w.load(scene);
    const Template& a = w.component<SceneSpawner>("Crowd").prefab;
    const Template& b = w.component<SceneSpawner>("Other").prefab;
    ASSERT_NE(a.get(), nullptr);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a.file, "templates/runner.json");
    Object& root = *a.get();
    EXPECT_TRUE(root.isTemplate());
    EXPECT_FALSE(root.activeInHierarchy());
    EXPECT_EQ(SceneProbe::log, CallLog{});

    Object& crowd = *w.world.find("Crowd");
    Object& clone = w.world.clone(root, &crowd);
    EXPECT_EQ(w.world.pathOf(clone), "Crowd/Runner");
    EXPECT_TRUE(clone.activeInHierarchy());
    EXPECT_VEC3_NEAR(clone.localPosition(), Vec3(0, 0, 1));
    SceneProbe& p = *clone.getComponent<SceneProbe>();
    EXPECT_EQ(p.target.get(), clone.child(0));
    EXPECT_EQ(p.partner.get(), clone.child(0)->getComponent<SceneProbe>());
    EXPECT_EQ(p.seenAtCreate, "Crowd/Runner/Hat|Crowd/Runner/Hat");
    EXPECT_EQ(takeLog(SceneProbe::log), (CallLog{"Crowd/Runner:create", "Crowd/Runner:enable",
                                                 "Crowd/Runner/Hat:create", "Crowd/Runner/Hat:enable"}));

    // Loaded once per world: a later scene gets the same root, which
    // outlives the scene that first named it.
    w.load(scene, "again.json");
    EXPECT_EQ(w.component<SceneSpawner>("Crowd").prefab.get(), &root);
    EXPECT_FALSE(root.isDestroyed());
}

}  // namespace
}  // namespace throng::test
