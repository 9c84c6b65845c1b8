// What the loader does at the edges of what a file may hold: deep trees, huge
// or deeply nested values in messages, many same-named siblings, and a bad
// template placed many times.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/scene/StateDump.h"
#include "platform/scene/Table.h"
#include "support/SceneFiles.h"

namespace throng::test {
namespace {

// `depth` objects named Level, each the only child of the one before; the
// deepest carries `innermost` (more keys, written after its name).
std::string chain(int depth, const std::string& innermost = "") {
    std::string s = R"({"objects": [)";
    for (int d = 1; d <= depth; ++d) {
        s += R"({"name": "Level")";
        if (d == depth) s += innermost;
        if (d < depth) s += R"(, "children": [)";
    }
    s += "}";
    for (int d = 1; d < depth; ++d) s += "]}";
    return s + "]}";
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

TEST(JsonKind, ShowsTheFirstFortyCharactersOfTheValueAsDumpWouldWriteThem) {
    // What the message always showed: the whole text cut to 37 characters
    // and "...". The preview must give the same without writing it all.
    const auto reference = [](const Json& j) {
        std::string text = j.dump();
        return text.size() > 40 ? text.substr(0, 37) + "..." : text;
    };
    const std::string accents(30, 'a');
    const Json cases[] = {
        Json::parse("[1, 2.5, -3, true, null]"),
        Json::parse(R"({"a": [1, {"b": "c"}], "d": {}})"),
        Json::parse(R"([[], {}, "", [[[]]]])"),
        Json(std::string(39, 'x')),  // 41 characters with its quotes: cut
        Json(std::string(38, 'x')),  // exactly 40: whole
        // Multi-byte characters and escapes across the cut.
        Json(accents + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"),
        Json(std::string(34, 'q') + "\x01\x02\n\"\\tail"),
        Json::parse(R"({"a key long enough to reach past the cut by itself": 1})"),
        Json::parse("[1e300, -0.0, 0.1, 123456789012345678, 18446744073709551615]"),
        Json::parse(R"([["deep", ["deeper", ["deepest", ["and more", ["to the end"]]]]]])"),
    };
    for (const Json& j : cases) {
        SCOPED_TRACE(j.dump());
        const std::string kind = detail::jsonKind(j);
        const std::string want = reference(j);
        ASSERT_GE(kind.size(), want.size());
        EXPECT_EQ(kind.substr(kind.size() - want.size()), want);
    }
    EXPECT_EQ(detail::jsonKind(Json::parse("[1,2]")), "an array [1,2]");
    EXPECT_EQ(detail::jsonKind(Json()), "null");
}

TEST(JsonKind, AHugeOrDeeplyNestedValueIsDescribedByItsStart) {
    // 100,000 levels: writing it whole would recurse once per level.
    const Json deep = Json::parse(std::string(100000, '[') + std::string(100000, ']'));
    EXPECT_EQ(detail::jsonKind(deep), "an array " + std::string(37, '[') + "...");
    const Json deepObject = Json::parse(std::string(100000, '[') + R"({"k": 1})" + std::string(100000, ']'));
    EXPECT_EQ(detail::jsonKind(deepObject), "an array " + std::string(37, '[') + "...");
    const Json big(std::string(10'000'000, 'z'));  // NOLINT(bugprone-string-constructor): a 10 MB string on purpose
    EXPECT_EQ(detail::jsonKind(big), "the text \"" + std::string(36, 'z') + "...");
}

TEST(ObjectDepth, TheDeepestAllowedTreeLoadsClonesDumpsAndGoes) {
    SceneWorld s;
    s.load(chain(256, R"(, "components": [{"type": "SceneProbe", "fields": {"target": "Level"}}])"));
    World& w = s.world;
    Object* top = w.find("Level");
    ASSERT_NE(top, nullptr);
    Object* deepest = top;
    int depth = 1;
    while (deepest->childCount() == 1) {
        deepest = deepest->child(0);
        ++depth;
    }
    EXPECT_EQ(depth, 256);
    ASSERT_NE(deepest->getComponent<SceneProbe>(), nullptr);
    EXPECT_EQ(deepest->getComponent<SceneProbe>()->target.get(), top);
    // The walks a tree meets: a copy, the state dump, activity, destruction.
    Object& copy = w.clone(*top);
    const Json dump = dumpState(w);
    EXPECT_EQ(dump["objects"].size(), 512u);
    top->setActive(false);
    top->setActive(true);
    w.destroyImmediate(copy);
    w.destroyImmediate(*top);
    EXPECT_EQ(w.find("Level"), nullptr);
}

TEST(ObjectDepth, ATreeDeeperThanTheLimitIsOneProblemAtItsDeepestAllowedObject) {
    SceneWorld s;
    // One past the limit, and far past it: the file is not built further
    // down, so the report is the same one line.
    for (int depth : {257, 400}) {
        SCOPED_TRACE(depth);
        const auto problems = s.problems(chain(depth));
        ASSERT_EQ(problems.size(), 1u) << joined(problems);
        const std::string& p = problems[0];
        EXPECT_NE(p.find("nests deeper than 256"), std::string::npos) << p;
        EXPECT_NE(p.find("field 'children'"), std::string::npos) << p;
        // The path is shown by its ends.
        EXPECT_NE(p.find("object 'Level/Level/"), std::string::npos) << p;
        EXPECT_NE(p.find("/.../"), std::string::npos) << p;
        EXPECT_LT(p.size(), 400u) << p;
    }
}

TEST(ObjectDepth, AnInstanceCountsItsTemplatesObjects) {
    // runner.json is two deep (Runner and its Hat): placed at depth 255 its
    // Hat sits at 256, the deepest allowed; placed at 256, at 257.
    SceneWorld s;
    EXPECT_TRUE(s.problems(chain(254, R"(, "children": [{"instance": "runner.json"}])")).empty());
    const auto problems = s.problems(chain(255, R"(, "children": [{"instance": "runner.json"}])"));
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_NE(problems[0].find("field 'instance'"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("nests deeper than 256"), std::string::npos) << problems[0];
}

TEST(SameNamedSiblings, MessagesAndReferencesCountThemAsPathsDo) {
    SceneWorld s;
    // Among siblings the third Runner is Runner[2]; under an instance, an
    // added Hat follows the template's own Hat.
    const auto problems = s.problems(R"({"objects": [{"name": "Crowd", "children": [
        {"name": "Runner"}, {"name": "Other"}, {"name": "Runner"},
        {"name": "Runner", "components": [{"type": "SceneProbe", "fields": {"speed": "x"}}]}]},
      {"instance": "runner.json", "children": [
        {"name": "Hat", "components": [{"type": "SceneProbe", "fields": {"speed": "x"}}]}]}]})");
    ASSERT_EQ(problems.size(), 2u) << joined(problems);
    EXPECT_NE(problems[0].find("object 'Crowd/Runner[2]'"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("object 'Runner/Hat[1]'"), std::string::npos) << problems[1];

    // References find the same objects as World::find, a name that itself
    // ends in "[n]" included.
    s.load(R"({"objects": [{"name": "Crowd", "children": [
        {"name": "Runner"}, {"name": "Runner[1]"}, {"name": "Runner"}, {"name": "Runner"}, {"name": "Solo[3]"},
        {"name": "Probe", "components": [{"type": "SceneProbe", "fields": {
          "target": "Crowd/Runner[2]",
          "others": ["Crowd/Runner", "Crowd/Runner[1]", "Crowd/Runner[1][0]", "Crowd/Solo[3]"]}}]}]}]})");
    const SceneProbe& probe = s.component<SceneProbe>("Crowd/Probe");
    Object* crowd = s.world.find("Crowd");
    ASSERT_NE(crowd, nullptr);
    EXPECT_EQ(probe.target.get(), crowd->child(3));
    ASSERT_EQ(probe.others.size(), 4u);
    EXPECT_EQ(probe.others[0].get(), crowd->child(0));
    EXPECT_EQ(probe.others[1].get(), crowd->child(2));
    EXPECT_EQ(probe.others[2].get(), crowd->child(1));
    EXPECT_EQ(probe.others[3].get(), crowd->child(4));
    const char* paths[] = {"Crowd/Runner", "Crowd/Runner[1]", "Crowd/Runner[1][0]", "Crowd/Solo[3]"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(probe.others[i].get(), s.world.find(paths[i])) << paths[i];

    const auto beyond = s.problems(R"({"objects": [{"name": "Crowd", "children": [{"name": "Runner"},
        {"name": "Probe", "components": [{"type": "SceneProbe", "fields": {"target": "Crowd/Runner[1]"}}]}]}]})");
    ASSERT_EQ(beyond.size(), 1u) << joined(beyond);
    EXPECT_NE(beyond[0].find("'Crowd/Runner[1]' names no object"), std::string::npos) << beyond[0];
}

// A world over an assets folder of the test's own, whose templates it writes.
struct OwnAssets {
    TempDir dir;
    std::filesystem::path root = dir / "assets";
    World world;
    std::optional<Assets> assets;
    std::optional<SceneLoader> loader;
    OwnAssets() {
        registerSceneProbes();
        std::filesystem::create_directories(root / "templates");
        assets.emplace(root);
        loader.emplace(world, *assets);
    }
    void writeTemplate(const std::string& name, const std::string& json) { writeText(root / "templates" / name, json); }
    std::vector<std::string> problems(const std::string& json) {
        const auto file = dir / "scene.json";
        writeText(file, json);
        try {
            loader->loadReplacingPath(file);
        } catch (const SceneLoadError& e) {
            return e.problems;
        }
        return {};
    }
};

std::string instances(const std::string& file, int count) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < count; ++i) s += std::string(i ? ", " : "") + R"({"instance": ")" + file + R"("})";
    return s + "]}";
}

TEST(BadTemplates, ATemplateThatFailsIsReportedInFullOnceAndNamedAtEveryOtherInstance) {
    OwnAssets a;
    a.writeTemplate("two.json", R"({"objects": [{"name": "A"}, {"name": "B"}]})");
    // "./two.json" is the same file by another name: it is not built again either.
    std::string scene = instances("two.json", 3);
    scene.insert(scene.size() - 2, R"(, {"instance": "./two.json", "name": "Other"})");
    const auto problems = a.problems(scene);
    ASSERT_EQ(problems.size(), 4u) << joined(problems);
    const std::string all = joined(problems);
    EXPECT_EQ(countOf(all, "holds exactly one root object"), 1u) << all;
    EXPECT_NE(problems[0].find("object 'objects[0]': field 'instance': the template file 'two.json' has problems:"),
              std::string::npos)
        << problems[0];
    for (std::size_t i = 1; i < problems.size(); ++i) {
        EXPECT_NE(problems[i].find("object 'objects[" + std::to_string(i) + "]'"), std::string::npos) << problems[i];
        EXPECT_NE(problems[i].find("listed where it is first placed (" + (a.dir / "scene.json").string() +
                                   ": object 'objects[0]': field 'instance')"),
                  std::string::npos)
            << problems[i];
    }
    // Remembered for the one load only: mended, the file loads next time.
    a.writeTemplate("two.json", R"({"objects": [{"name": "A"}]})");
    EXPECT_TRUE(a.problems(instances("two.json", 3)).empty());
    EXPECT_NE(a.world.find("A[2]"), nullptr);
}

TEST(BadTemplates, ATemplateFailingInsideAnotherFailsThatOneToo) {
    // outer.json is good but for its instance of bad.json; the scene places
    // bad.json after outer.json: the later instances still fail the load.
    OwnAssets a;
    a.writeTemplate("bad.json", R"({"objects": [{"name": "Bad", "components": [{"type": "Bogus"}]}]})");
    a.writeTemplate("outer.json", R"({"objects": [{"name": "Outer", "children": [{"instance": "bad.json"}]}]})");
    a.writeTemplate("other.json", R"({"objects": [{"name": "Other", "children": [{"instance": "bad.json"}]}]})");
    const auto problems = a.problems(R"({"objects": [{"instance": "outer.json"}, {"instance": "bad.json"},
        {"instance": "other.json"}]})");
    ASSERT_EQ(problems.size(), 3u) << joined(problems);
    const std::string all = joined(problems);
    EXPECT_EQ(countOf(all, "unknown component type 'Bogus'"), 1u) << all;
    EXPECT_NE(problems[2].find("the template file 'other.json' has problems:"), std::string::npos) << problems[2];
    EXPECT_NE(problems[2].find("listed where it is first placed (templates/outer.json: object 'Outer/children[0]'"),
              std::string::npos)
        << problems[2];
}

}  // namespace
}  // namespace throng::test
