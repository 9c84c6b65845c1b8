// Scene and template files at the edges of what the loader takes, run through
// the real `throng simulate` over an assets folder of the test's own: what
// it exits with and what it says.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// `depth` objects, each the only child of the one before.
std::string nestedObjects(int depth) {
    std::string s = R"({"objects": [)";
    for (int d = 1; d < depth; ++d) s += R"({"name": "Level", "children": [)";
    s += R"({"name": "Level"})";
    for (int d = 1; d < depth; ++d) s += "]}";
    return s + "]}";
}

std::string repeated(int count, const std::string& item) {
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? ", " : "") + item;
    return s;
}

TEST(BadSceneFiles, EachExitsAsItShouldAndSaysWhatIsWrong) {
    const struct Case {
        const char* name;
        std::string scene;
        std::map<std::string, std::string> templates;  // file name under templates/ to its text
        int status;
        std::vector<std::string> says;       // on stderr; {scene} is the scene file's path
        std::vector<std::string> once = {};  // on stderr exactly once
        std::string args = "";
    } cases[] = {
        {"objects nested one deeper than allowed",
         nestedObjects(257),
         {},
         2,
         {"{scene}: object 'Level/Level/", "/.../", "field 'children'", "nests deeper than 256"}},
        {"objects nested as deep as allowed", nestedObjects(256), {}, 0, {}},
        // A field value 900 deep is described by its first characters.
        {"a field value nested deep",
         R"({"objects": [{"name": "Ball", "components": [{"type": "SphereCollider", "fields": {"radius": )" +
             std::string(900, '[') + std::string(900, ']') + "}}]}]}",
         {},
         2,
         {"{scene}: object 'Ball': field 'SphereCollider.radius'",
          "expected a number, got an array " + std::string(37, '[') + "...\n"}},
        // A template of 5,001 roots placed 60 times: built once, its problem
        // listed once, at the first instance; the others point there.
        {"a bad template placed 60 times",
         R"({"objects": [)" + repeated(60, R"({"instance": "crowd.json"})") + "]}",
         {{"crowd.json", R"({"objects": [)" + repeated(5001, R"({"name": "Runner"})") + "]}"}},
         2,
         {"{scene}: object 'objects[0]': field 'instance': the template file 'crowd.json' has problems:",
          "{scene}: object 'objects[59]': field 'instance': the template file 'crowd.json' has problems, listed where "
          "it is first placed ({scene}: object 'objects[0]': field 'instance')"},
         {"templates/crowd.json: a template file holds exactly one root object"}},
        // 20,000 siblings of one name; the last is found by its path.
        {"many same-named siblings",
         R"({"objects": [{"name": "Crowd", "children": [)" + repeated(19999, R"({"name": "Runner"})") +
             R"(, {"name": "Runner", "components": [{"type": "SphereCollider", "fields": {"radius": 2}}]}]}]})",
         {},
         0,
         {},
         {},
         " --watch 'Crowd/Runner[19999]:SphereCollider.radius'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto assets = dir / "assets";
        std::filesystem::create_directories(assets / "templates");
        for (const auto& [name, text] : c.templates) writeText(assets / "templates" / name, text);
        const std::string scene = (dir / "scene.json").string();
        writeText(scene, c.scene);
        const auto report = dir / "report.json";
        const auto r = runThrongOver(
            assets, "simulate " + quoted(scene) + " --frames 2 --report " + quoted(report.string()) + c.args, dir);
        EXPECT_EQ(r.status, c.status) << r.err;
        const auto withScene = [&](std::string s) {
            for (auto at = s.find("{scene}"); at != std::string::npos; at = s.find("{scene}", at + scene.size()))
                s.replace(at, 7, scene);
            return s;
        };
        for (const auto& e : c.says)
            EXPECT_NE(r.err.find(withScene(e)), std::string::npos) << "missing \"" << withScene(e) << "\" in:\n"
                                                                   << r.err;
        for (const auto& e : c.once) EXPECT_EQ(countOf(r.err, withScene(e)), 1u) << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(std::filesystem::exists(report));
        }
    }
}

}  // namespace
}  // namespace throng::test
