// The editor's window driven by real mouse input: xdotool clicks and drags
// in the window on a virtual X display (xvfb-run), on a copy of level 1 with
// a route added; the saved file says whether the editor did what was asked.
// Skips where xvfb-run or xdotool is missing.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "platform/scene/Table.h"
#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

// Level 1 with a route whose "Run" places four copies of a template under
// RoutePlaced, and a marker to move.
std::string levelWithARoute() {
    Json level = Json::parse(readText(std::string(THRONG_TEST_ASSETS) + "/scenes/level1.json"));
    Json& objects = level["objects"];
    objects.push_back(Json::parse(R"({"name": "RouteGem", "template": true})"));
    objects.push_back(Json::parse(R"({"name": "RoutePlaced"})"));
    objects.push_back(Json::parse(R"({"name": "Route", "components": [{"type": "OrloLine", "fields": {
        "smoothRoute": false, "Frequency": 4, "ParentTarget": "RoutePlaced", "Items": ["RouteGem"]}}],
        "children": [{"name": "A"}, {"name": "B", "position": [0, 0, 12]}]})"));
    objects.push_back(Json::parse(R"({"name": "Marker", "position": [2, 0, 60]})"));
    return level.dump(1) + "\n";
}

const Json* rootNamed(const Json& scene, const std::string& name) {
    for (const Json& o : scene["objects"])
        if (o["name"] == name) return &o;
    return nullptr;
}

TEST(EditorDrive, SelectRunMoveWithTheHandleUndoSaveThenPlayAndStopInTheRealWindow) {
    if (!haveTool("xvfb-run") || !haveTool("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
    TempDir dir;
    const auto scene = dir / "level1.json";
    writeText(scene, levelWithARoute());
    const auto out = dir / "editor.txt";
    const std::string cmd = "xvfb-run -a -s '-screen 0 1280x800x24' bash " +
                            quoted(std::string(THRONG_SOURCE_DIR) + "/tests/window/drive-editor.sh") + " " +
                            quoted(THRONG_BINARY) + " " + quoted(THRONG_TEST_ASSETS) + " " + quoted(scene.string()) +
                            " " + quoted(out.string()) + " Route OrloLine Marker </dev/null";
    const int rc = std::system(cmd.c_str());
    const std::string told = readText(out);
    const std::string context = "editor output:\n" + told + "\ndriver:\n" + readText(dir / "editor.txt.driver") +
                                "\nerrors:\n" + readText(dir / "editor.txt.err");
    ASSERT_TRUE(rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << context;

    // The first save: the route's copies placed, the marker's move undone.
    const Json saved = Json::parse(readText(dir / "level1.json.first"));
    const Json* placed = rootNamed(saved, "RoutePlaced");
    ASSERT_NE(placed, nullptr) << context;
    ASSERT_TRUE(placed->contains("children")) << placed->dump();
    EXPECT_EQ((*placed)["children"].size(), 4u) << placed->dump();
    const Json* marker = rootNamed(saved, "Marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ((*marker)["position"], Json::parse("[2, 0, 60]")) << marker->dump();
    // Played and stopped: the scene is as it was, so saving again writes the same file.
    EXPECT_NE(told.find("action: play"), std::string::npos) << context;
    EXPECT_EQ(readText(scene), readText(dir / "level1.json.first")) << context;
}

}  // namespace
}  // namespace throng::test
