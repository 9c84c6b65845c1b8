/*
 * Checks the JSON that dumpState and dumpField make of a world: how numbers and angles are
 * written, which objects are listed in what order, and how references appear. A dump is a
 * snapshot, so the tests change the world or step frames first and then take a new one. Tests on
 * numbers and angles build their objects by hand, while those on order and references load scene
 * text.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/scene/StateDump.h"
#include "support/Frames.h"
#include "support/MathMatchers.h"
#include "support/SceneFiles.h"

namespace throng::test {
namespace {

// The result points into dump, so it lives no longer than dump does. Callers that pass a temporary
// dump copy the part they need within the same expression.
const Json& objectAt(const Json& dump, const std::string& path) {
    for (const Json& o : dump["objects"])
        if (o["path"] == path) return o;
    throw std::runtime_error("the dump has no object " + path);
}

std::string shortestFloatText(float v) {
    char buf[32];
    // Without a format argument, to_chars gives the shortest text that reads back to the same
    // float. It writes no terminating zero, so the string is cut at r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

TEST(StateDump, FloatsAreTheShortestTextThatReadsBackAndWholeOnesAreIntegers) {
    const struct {
        float value;
        const char* text;  // null: only the round trip is checked
    } cases[] = {
        {0.1f, "0.1"},
        {-3.0f, "-3"},
        {-0.0f, "0"},
        {1.0f / 3.0f, "0.33333334"},  // not the double's 0.3333333432674408
        {16777216.0f, "16777216"},
        {1e-7f, nullptr},
        {-123.456f, "-123.456"},
    };
    World world;
    SceneProbe& p = world.createObject("P").addComponent<SceneProbe>();
    for (const auto& c : cases) {
        SCOPED_TRACE(shortestFloatText(c.value));
        p.speed = c.value;
        p.offset = Vec3(c.value, 0, 0);
        const std::string scalar = dumpField(world, "P", "SceneProbe", "speed").dump();
        const std::string inVector = dumpField(world, "P", "SceneProbe", "offset")[0].dump();
        // A lone float and a vector element have to come out by the same rule, so both texts go
        // through the same checks.
        for (const std::string& text : {scalar, inVector}) {
            if (c.text) {
                EXPECT_EQ(text, c.text);
            }
            // For -0.0f the text is \"0\", which passes because the two zeros compare equal.
            EXPECT_EQ(std::strtof(text.c_str(), nullptr), c.value) << text;
            // As short as the float's own shortest form (a reader gets it back exactly).
            EXPECT_EQ(std::strtod(text.c_str(), nullptr), std::strtod(shortestFloatText(c.value).c_str(), nullptr))
                << text;
        }
    }
}

TEST(StateDump, GameTimeIsWrittenLikeEveryOtherNumber) {
    World world;
    stepFrames(world, 60);
    EXPECT_EQ(dumpState(world)["time"].dump(), "1");
    stepFrames(world, 1);
    // No tolerance: the text must read back to exactly the world's own time.
    EXPECT_EQ(std::strtod(dumpState(world)["time"].dump().c_str(), nullptr), world.time());
}

TEST(StateDump, EulerAnglesAreInZeroTo360) {
    const struct {
        Vec3 local;
        Vec3 expected;
    } cases[] = {
        {{0, -90, 0}, {0, 270, 0}}, {{-30, 0, 0}, {330, 0, 0}},     {{0, 0, -45}, {0, 0, 315}},
        {{0, 450, 0}, {0, 90, 0}},  {{0, -0.00001f, 0}, {0, 0, 0}},  // must not come out as 360
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.local));
        World world;
        world.createObject("O").setLocalEulerAngles(c.local);
        const Json e = objectAt(dumpState(world), "O")["localEuler"];
        ASSERT_EQ(e.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const float v = e[static_cast<std::size_t>(i)].get<float>();
            EXPECT_GE(v, 0.0f) << e.dump();
            // The upper bound is strict because of the last case. Floats just below 360 are about
            // 0.00003 apart, so adding 360 to -0.00001 rounds to exactly 360, which has to be
            // written as 0.
            EXPECT_LT(v, 360.0f) << e.dump();
            EXPECT_NEAR(v, c.expected[i], 1e-3f) << e.dump();
        }
    }
    // World Euler too: two quarter turns back make a half turn.
    World world;
    Object& parent = world.createObject("A");
    parent.setLocalEulerAngles(Vec3(0, -90, 0));
    world.createObject("B", &parent).setLocalEulerAngles(Vec3(0, -90, 0));
    const Json e = objectAt(dumpState(world), "A/B")["euler"];
    EXPECT_NEAR(e[1].get<float>(), 180.0f, 1e-3f) << e.dump();
}

TEST(StateDump, ObjectsComeInSceneLoadOrderThenDepthFirstWithIndexedSiblingPaths) {
    SceneWorld w;
    // The index in a path counts siblings of the same name, so the third root is A[1] although B
    // stands between the two. E is listed right after its parent, ahead of the second C.
    w.load(R"({"name": "first", "objects": [
        {"name": "A", "children": [
            {"name": "C", "children": [{"name": "E"}]},
            {"name": "C"},
            {"name": "D"}]},
        {"name": "B", "components": [{"type": "SceneSpawner", "fields": {"prefab": {"file": "runner.json"}}}]},
        {"name": "A"}
    ]})");
    w.loader.loadAdditive("scenes/good.json");
    const Json dump = dumpState(w.world);

    std::vector<std::string> paths, scenes;
    for (const Json& o : dump["objects"]) {
        paths.push_back(o["path"]);
        scenes.push_back(o["scene"]);
    }
    // The template file's objects live outside every scene and are not listed.
    EXPECT_EQ(paths,
              (std::vector<std::string>{"A", "A/C", "A/C/E", "A/C[1]", "A/D", "B", "A[1]", "Keep", "Keep/Child"}));
    EXPECT_EQ(scenes, (std::vector<std::string>{"first", "first", "first", "first", "first", "first", "first", "good",
                                                "good"}));
    EXPECT_EQ(objectAt(dump, "B")["components"][0]["fields"]["prefab"], "templates/runner.json");
}

TEST(StateDump, FieldsInTableOrderAndReferencesAsPathsOfTheCurrentTreeThenNull) {
    SceneWorld w;
    w.load(R"({"objects": [
        {"name": "A", "components": [{"type": "SceneProbe",
            "fields": {"target": "B[1]", "partner": "B[1]#SceneProbe", "others": ["B", "B[1]"]}}]},
        {"name": "B"},
        {"name": "B", "components": [{"type": "SceneProbe"}]}
    ]})");
    // Takes a new dump on each call and returns the fields by value, so f stays valid after that
    // dump is gone.
    auto fields = [&] { return objectAt(dumpState(w.world), "A")["components"][0]["fields"]; };
    Json f = fields();
    std::vector<std::string> order;
    for (auto it = f.begin(); it != f.end(); ++it) order.push_back(it.key());
    EXPECT_EQ(order, (std::vector<std::string>{"speed", "flag", "offset", "target", "partner", "others", "frames"}));
    EXPECT_EQ(f["target"], "B[1]");
    EXPECT_EQ(f["partner"], "B[1]#SceneProbe");
    EXPECT_EQ(f["others"], Json::parse(R"(["B", "B[1]"])"));

    // With the first B gone, the same target is now the only B.
    w.world.destroy(*w.world.find("B"));
    stepFrames(w.world, 1);
    f = fields();
    EXPECT_EQ(f["target"], "B");
    EXPECT_EQ(f["partner"], "B#SceneProbe");
    // A list keeps its length when a target dies: the slot turns null and the later entries keep
    // their positions.
    EXPECT_EQ(f["others"], Json::parse(R"([null, "B"])"));

    // This B is the former B[1], the object that target and partner still refer to.
    w.world.destroy(*w.world.find("B"));
    stepFrames(w.world, 1);
    f = fields();
    EXPECT_EQ(f["target"], nullptr);
    EXPECT_EQ(f["partner"], nullptr);
    EXPECT_EQ(f["others"], Json::parse("[null, null]"));
}

}  // namespace
}  // namespace throng::test
