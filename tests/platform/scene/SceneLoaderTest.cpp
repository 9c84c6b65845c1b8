/*
 * Loads scene JSON into small worlds and checks both outcomes: the problem texts a bad file gives,
 * and the objects, references and callbacks a good one gives. The single-fault cases mostly put
 * one faulty piece of JSON into a Root/Kid tree, so the path to expect in the message is known
 * beforehand. Tests build their own SceneWorld, but SceneProbe::log is static and outlives it, so
 * a test that compares the log clears it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/Frames.h"
#include "support/SceneFiles.h"

namespace throng::test {
namespace {

// One object Root with a child Kid carrying `components`; `kidExtra` adds keys to Kid.
std::string kidScene(const std::string& components, const std::string& kidExtra = "") {
    // kidExtra lands before the components key, so a non-empty one has to bring its own trailing
    // comma. Left empty, it adds nothing and the JSON stays valid.
    return R"({"name": "errors", "objects": [{"name": "Root", "children": [{"name": "Kid", )" + kidExtra +
           R"("components": )" + components + "}]}]}";
}
std::string probeFields(const std::string& fields) {
    return kidScene(R"([{"type": "SceneProbe", "fields": )" + fields + "}]");
}
// The argument is pasted in as raw JSON, so the caller supplies the quotes around the path.
std::string templateFile(const std::string& file) {
    return kidScene(R"([{"type": "SceneSpawner", "fields": {"prefab": {"file": )" + file + "}}}]");
}

TEST(SceneFileErrors, EachProblemNamesTheFileTheObjectAndTheField) {
    const std::string absoluteTemplate = "\"" + (fixtureAssets() / "templates" / "runner.json").string() + "\"";
    // A case passes when its one problem holds every text in expected, in whatever order, and does
    // not hold absent. Object path and field are separate entries, so a failure shows which part
    // of the message is missing.
    const struct Case {
        const char* name;
        std::string json;
        std::vector<std::string> expected;
        std::string absent = {};
    } cases[] = {
        {"unknown component type",
         kidScene(R"([{"type": "Bogus"}])"),
         {"object 'Root/Kid'", "field 'Bogus'", "unknown component type 'Bogus'"}},
        // The list helps the designer fix a typo; state cannot be set, so it is left out.
        {"unknown field",
         probeFields(R"({"sped": 1})"),
         {"object 'Root/Kid'", "field 'SceneProbe.sped'", "unknown field",
          "speed, flag, offset, target, partner, others"},
         "frames"},
        {"text for a number",
         probeFields(R"({"speed": "fast"})"),
         {"object 'Root/Kid'", "field 'SceneProbe.speed'", "expected a number", "\"fast\""}},
        {"number for a boolean",
         probeFields(R"({"flag": 1})"),
         {"object 'Root/Kid'", "field 'SceneProbe.flag'", "true or false"}},
        {"two numbers for a vector",
         probeFields(R"({"offset": [1, 2]})"),
         {"object 'Root/Kid'", "field 'SceneProbe.offset'", "3 numbers"}},
        {"two numbers for a position",
         kidScene("[]", R"("position": [1, 2], )"),
         {"object 'Root/Kid'", "field 'position'", "[x, y, z]"}},
        {"path that names nothing",
         probeFields(R"({"target": "Root/Nobody"})"),
         {"object 'Root/Kid'", "field 'SceneProbe.target'", "'Root/Nobody' names no object"}},
        {"id that names nothing",
         probeFields(R"({"target": "@ghost"})"),
         {"object 'Root/Kid'", "field 'SceneProbe.target'", "'ghost'"}},
        {"component reference to an object without one",
         probeFields(R"({"partner": "Root"})"),
         {"object 'Root/Kid'", "field 'SceneProbe.partner'", "'Root' has no SceneProbe"}},
        {"#Type the object does not carry",
         probeFields(R"({"partner": "Root/Kid#Animator"})"),
         {"object 'Root/Kid'", "field 'SceneProbe.partner'", "no Animator"}},
        {"list item that names nothing",
         probeFields(R"({"others": ["Root", "Root/Nope"]})"),
         {"object 'Root/Kid'", "field 'SceneProbe.others'", "'Root/Nope'"}},
        {"run-time state",
         probeFields(R"({"frames": 3})"),
         {"object 'Root/Kid'", "field 'SceneProbe.frames'", "run-time state"}},
        // The fixture assets folder has a valid x.json beside templates/, so
        // a ".." that slips through loads it instead of failing.
        {"template file up out of templates/",
         templateFile(R"("../x.json")"),
         {"object 'Root/Kid'", "field 'SceneSpawner.prefab'", "../x.json"}},
        {"template file leaving the assets folder",
         templateFile(R"("../../x.json")"),
         {"object 'Root/Kid'", "field 'SceneSpawner.prefab'", "leaves the assets"}},
        // An existing template, so only the path check can refuse it.
        {"absolute template path",
         templateFile(absoluteTemplate),
         {"object 'Root/Kid'", "field 'SceneSpawner.prefab'", "absolute"}},
        // Looks are read from the look table the game fills at start.
        {"unknown look",
         kidScene(R"([{"type": "MeshRenderer", "fields": {"mesh": "sawblade"}}])"),
         {"object 'Root/Kid'", "field 'MeshRenderer.mesh'", "unknown look \"sawblade\"", "runner, saw, sphere"}},
        {"unknown object key",
         kidScene("[]", R"("colour": [1, 0, 0], )"),
         {"object 'Root/Kid'", "unknown key 'colour'"}},
        {"duplicate id",
         R"({"objects": [{"name": "Root", "children": [{"name": "Kid", "id": "x"}, {"name": "Kid", "id": "x"}]}]})",
         {"object 'Root/Kid[1]'", "field 'id'", "'x' is used twice"}},
        {"missing name",
         R"({"objects": [{"name": "Root", "children": [{"components": []}]}]})",
         {"object 'Root/children[0]'", "field 'name'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so the emptiness checks at the end see only what this load
        // left behind.
        SceneWorld w;
        const auto problems = w.problems(c.json);
        // EXPECT with continue, because ASSERT would return from the test and skip the cases still
        // to come. The continue also guards problems[0] when the list is empty. Two problems fail
        // as well: one fault must not set off follow-up messages.
        EXPECT_EQ(problems.size(), 1u) << joined(problems);
        if (problems.size() != 1) continue;
        const std::string& p = problems[0];
        // rfind with position 0 can match only at the very start, so this asks whether the message
        // begins with the full path of the scene file.
        EXPECT_EQ(p.rfind((w.dir / "scene.json").string() + ": ", 0), 0u) << p;
        for (const auto& e : c.expected) EXPECT_NE(p.find(e), std::string::npos) << "missing \"" << e << "\" in: " << p;
        // Skipped for cases that give no absent text: find locates an empty string at 0, so the
        // check would fail for them.
        if (!c.absent.empty()) {
            EXPECT_EQ(p.find(c.absent), std::string::npos) << p;
        }
        EXPECT_TRUE(w.world.scenes().empty());
        EXPECT_EQ(w.world.objectCount(), 0u);
    }
}

TEST(SceneFileErrors, AFileWithSeveralProblemsReportsThemAll) {
    SceneWorld w;
    // One problem found while reading, one only when references resolve, one
    // in a later object: all three must come out of a single load.
    const auto problems = w.problems(R"({"objects": [
        {"name": "A", "components": [{"type": "SceneProbe", "fields": {"target": "Gone"}}]},
        {"name": "B", "components": [{"type": "Bogus"}]},
        {"name": "C", "components": [{"type": "SceneProbe", "fields": {"flag": "yes"}}]}
    ]})");
    ASSERT_EQ(problems.size(), 3u) << joined(problems);
    // The lookups run on the joined text, so the order in which the three are reported does not
    // matter.
    const std::string all = joined(problems);
    for (const char* e :
         {"object 'A': field 'SceneProbe.target'", "object 'B': field 'Bogus'", "object 'C': field 'SceneProbe.flag'"})
        EXPECT_NE(all.find(e), std::string::npos) << "missing \"" << e << "\" in:\n" << all;
}

TEST(SceneFileErrors, AFailedLoadLeavesTheLoadedSceneIntactAndRunning) {
    SceneWorld w;
    w.loader.loadReplacing("scenes/good.json");
    Object* keep = w.world.find("Keep");
    ASSERT_NE(keep, nullptr);
    SceneProbe& probe = *keep->getComponent<SceneProbe>();
    // One frame gets the start callbacks of the good scene out of the way. With the log cleared
    // afterwards, anything found in it below came from the failed load.
    stepFrames(w.world, 1);
    const std::size_t objects = w.world.objectCount();
    SceneProbe::log.clear();

    // FAIL returns from the test, so a load that wrongly succeeds does not go on to the checks
    // below.
    try {
        w.loader.loadReplacing("scenes/bad.json");
        FAIL() << "scenes/bad.json loaded";
    } catch (const SceneLoadError& e) {
        // A copy, because e is const and sorting changes the list. Once sorted, the messages can
        // be checked by index whatever order they were reported in: both start with the same text,
        // and 'Fresh' comes before 'Other'.
        std::vector<std::string> problems = e.problems;
        std::sort(problems.begin(), problems.end());
        ASSERT_EQ(problems.size(), 2u) << e.what();
        EXPECT_EQ(problems[0].rfind("scenes/bad.json: object 'Fresh': field 'SceneProbe.target'", 0), 0u)
            << problems[0];
        EXPECT_EQ(problems[1].rfind("scenes/bad.json: object 'Other': field 'SceneProbe.speed'", 0), 0u) << problems[1];
    }

    // Nothing of the bad file ran, nothing of the good one was unloaded.
    EXPECT_EQ(SceneProbe::log, CallLog{});
    ASSERT_EQ(w.world.scenes().size(), 1u);
    EXPECT_EQ(w.world.scenes()[0]->name, "good");
    EXPECT_EQ(w.world.objectCount(), objects);
    EXPECT_EQ(w.world.find("Fresh"), nullptr);
    EXPECT_EQ(w.world.find("Keep"), keep);
    EXPECT_EQ(probe.target.get(), w.world.find("Keep/Child"));
    // Two more frames must add exactly two to the counter, which shows that the old scene is still
    // being updated and not merely still listed.
    const int framesBefore = probe.frames;
    stepFrames(w.world, 2);
    EXPECT_EQ(probe.frames, framesBefore + 2);
}

TEST(SceneFileLoad, ReferencesResolveByPathIdAndTypeIncludingForwardOnes) {
    SceneWorld w;
    // Two roots are called A: plain A means the first, while A[1] by index and @second by id both
    // mean the other. The first A refers to B/C and @c, and C refers to @second, before those
    // objects appear in the file.
    w.load(R"({"name": "refs", "objects": [
        {"name": "A", "components": [{"type": "SceneProbe",
            "fields": {"target": "B/C", "partner": "@c", "others": ["B", "@c", "A[1]"]}}]},
        {"name": "B", "children": [{"name": "C", "id": "c", "components": [
            {"type": "SceneProbe", "fields": {"target": "@second", "partner": "A#SceneProbe"}},
            {"type": "SceneProbe"}]}]},
        {"name": "A", "id": "second", "components": [{"type": "SceneProbe",
            "fields": {"target": null, "partner": "B/C#SceneProbe"}}]}
    ]})");
    Object* a = w.world.find("A");
    Object* a1 = w.world.find("A[1]");
    Object* b = w.world.find("B");
    Object* c = w.world.find("B/C");
    ASSERT_TRUE(a && a1 && b && c);
    ASSERT_NE(a, a1);
    SceneProbe& pa = *a->getComponent<SceneProbe>();
    SceneProbe& pc = *c->getComponents<SceneProbe>()[0];
    SceneProbe& pa1 = *a1->getComponent<SceneProbe>();

    EXPECT_EQ(pa.target.get(), c);
    EXPECT_EQ(pa.partner.get(), &pc);  // the first of the kind on the object
    ASSERT_EQ(pa.others.size(), 3u);
    EXPECT_EQ(pa.others[0].get(), b);
    EXPECT_EQ(pa.others[1].get(), c);
    EXPECT_EQ(pa.others[2].get(), a1);
    EXPECT_EQ(pc.target.get(), a1);
    EXPECT_EQ(pc.partner.get(), &pa);
    // An explicit null in the file is accepted and leaves the reference empty; it does not count
    // as a path that names nothing.
    EXPECT_EQ(pa1.target.get(), nullptr);
    EXPECT_EQ(pa1.partner.get(), &pc);
}

TEST(SceneFileLoad, CallbacksRunDepthFirstInFileOrderAfterEveryReferenceIsSetAndStartWaitsForAFrame) {
    SceneWorld w;
    SceneProbe::log.clear();
    const std::string probe = R"({"type": "SceneProbe"})";
    // A bare array of roots; P's reference names an object further down.
    Scene& scene = w.load(R"([
        {"name": "P", "components": [{"type": "SceneProbe", "fields": {"target": "Q", "partner": "P/K2"}}],
         "children": [
            {"name": "K1", "components": [)" +
                              probe + R"(], "children": [{"name": "G", "components": [)" + probe + R"(]}]},
            {"name": "Off", "active": false, "components": [)" +
                              probe + R"(]},
            {"name": "K2", "components": [)" +
                              probe + R"(]}
         ]},
        {"name": "Q", "components": [)" +
                              probe + R"(]}
    ])",
                          "order.json");
    // The array has no name key, so the scene is named after its file, without the extension.
    EXPECT_EQ(scene.name, "order");
    // Off is inactive, so its probe logs neither create nor enable. The two run as a pair for one
    // object before the walk moves on, and G, the child of K1, comes before K1's sibling K2.
    // takeLog has to empty the log as it reads, since the comparison after the next frame lists
    // new entries only.
    EXPECT_EQ(takeLog(SceneProbe::log),
              (CallLog{"P:create", "P:enable", "P/K1:create", "P/K1:enable", "P/K1/G:create", "P/K1/G:enable",
                       "P/K2:create", "P/K2:enable", "Q:create", "Q:enable"}));
    // P is created first and Q last, yet P's create callback already sees both references. Running
    // callbacks while references were still being resolved would break this.
    EXPECT_EQ(w.component<SceneProbe>("P").seenAtCreate, "Q|P/K2");

    stepFrames(w.world, 1);
    EXPECT_EQ(takeLog(SceneProbe::log), (CallLog{"P:start", "P/K1:start", "P/K1/G:start", "P/K2:start", "Q:start"}));
    stepFrames(w.world, 1);
    EXPECT_EQ(SceneProbe::log, CallLog{});
}

}  // namespace
}  // namespace throng::test
