// The real game window driven by real mouse input: xdotool presses, drags
// and clicks in a window on a virtual X display (xvfb-run), and the play's
// own report tells whether the game reacted. Skips where xvfb-run or xdotool
// is missing.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "app/Session.h"
#include "platform/ui/UiSystem.h"
#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

// Where a panel's button is in a 540x960 window, in X's pixels from the
// top-left, found from the core scene's own layout with its panel shown.
Vec2 buttonInWindow(const std::string& panel, const std::string& button) {
    app::Session s(THRONG_TEST_ASSETS);
    s.world.input().setScreenSize(Vec2(540, 960));
    s.load("0");
    Object* p = s.world.find(panel);
    if (!p) throw std::runtime_error("no " + panel);
    p->setActive(true);
    std::string why;
    const auto at = UiSystem::clickPoint(s.world, panel + "/" + button, &why);
    if (!at) throw std::runtime_error(why);
    return {at->x, 960.0f - at->y};
}

TEST(MouseDrive, PressDragAndAPanelButtonPlayTheRealWindow) {
    if (!haveTool("xvfb-run") || !haveTool("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
    const Vec2 next = buttonInWindow("Root/Canvas/WinPanel", "NextButton");
    const Vec2 retry = buttonInWindow("Root/Canvas/DeathPanel", "RetryButton");
    TempDir dir;
    const auto out = dir / "play.txt";
    const std::string cmd =
        "xvfb-run -a -s '-screen 0 720x1280x24' bash " +
        quoted(std::string(THRONG_SOURCE_DIR) + "/tests/window/drive-window.sh") + " " + quoted(THRONG_BINARY) + " " +
        quoted(THRONG_TEST_ASSETS) + " " + quoted((dir / "data").string()) + " " + quoted(out.string()) + " " +
        std::to_string(static_cast<int>(next.x)) + " " + std::to_string(static_cast<int>(next.y)) + " " +
        std::to_string(static_cast<int>(retry.x)) + " " + std::to_string(static_cast<int>(retry.y)) + " </dev/null";
    const int rc = std::system(cmd.c_str());
    const std::string played = readText(out);
    const std::string context = "play output:\n" + played + "\ndriver:\n" + readText(dir / "play.txt.driver") +
                                "\nerrors:\n" + readText(dir / "play.txt.err");
    ASSERT_TRUE(rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << context;

    // The press started the run.
    EXPECT_NE(played.find("the run starts"), std::string::npos) << context;
    // The drag moved the leader off the middle of the track.
    const std::regex sideways(R"(sideways ([+-][0-9.]+))");
    double furthest = 0;
    for (auto it = std::sregex_iterator(played.begin(), played.end(), sideways); it != std::sregex_iterator(); ++it)
        furthest = std::max(furthest, std::abs(std::stod((*it)[1].str())));
    EXPECT_GT(furthest, 0.5) << context;
    // The level ended, and the panel's button brought in a level: the next
    // after a win, the same again after a loss.
    const bool won = played.find("level won") != std::string::npos;
    EXPECT_TRUE(won || played.find("level lost") != std::string::npos) << context;
    const auto firstLevel = played.find("level1 loaded");
    ASSERT_NE(firstLevel, std::string::npos) << context;
    EXPECT_NE(played.find(won ? "level2 loaded" : "level1 loaded", firstLevel + 1), std::string::npos) << context;
}

}  // namespace
}  // namespace throng::test
