// `throng play`'s own errors: asked for what it cannot do, it says so and
// exits 2 rather than playing something else.

#include <gtest/gtest.h>

#include <string>

#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

TEST(PlayCommand, WithNoDisplayItSaysSoInsteadOfPlayingUnseen) {
    TempDir dir;
    // No display and no driver asked for: SDL would fall back to a driver
    // that shows nothing.
    const auto r = runThrong("play --seconds 1 --data-dir " + quoted((dir / "data").string()), dir,
                             "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    if (r.status == 0) GTEST_SKIP() << "a display was found here after all";
    EXPECT_EQ(r.status, 2);
    // SDL may find no video driver at all, or only one that shows nothing.
    EXPECT_TRUE(r.err.find("no display") != std::string::npos || r.err.find("no video device") != std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

TEST(PlayCommand, BadArgumentsExitTwoNamingWhatIsWrong) {
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"play --headless --input no-such-trace.json", "no-such-trace.json"},
        {"play --window 540by960", "--window '540by960'"},
        {"play --screenshot a.png --screenshot b.png --at 1 --at 2 --at 3", "one --at for each --screenshot"},
        {"play --headless no-such-level.json", "no-such-level.json"},
        {"play --headless --level no-such-level.json", "no-such-level.json"},
        {"play --headless --level ../../level.json", "leaves the assets folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        TempDir dir;
        const auto r = runThrong(c.args, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(PlayCommand, TellsWhereTheLeaderGoesOnlyWhileItGoes) {
    TempDir dir;
    // Waiting on the start panel: the leader goes nowhere.
    writeText(dir / "idle.json", "[]");
    const auto idle = runThrong("play --headless --seconds 12 --input " + quoted((dir / "idle.json").string()), dir);
    ASSERT_EQ(idle.status, 0) << idle.err;
    EXPECT_NE(idle.out.find("level1 loaded"), std::string::npos) << idle.out;
    EXPECT_EQ(idle.out.find("leader at"), std::string::npos) << idle.out;
    EXPECT_EQ(idle.out.find("the run starts"), std::string::npos) << idle.out;
    // The demo wins level 1: the run starts once, the tower climbs once.
    const auto demo = runThrong("play --headless --seconds 31", dir);
    ASSERT_EQ(demo.status, 0) << demo.err;
    EXPECT_EQ(count(demo.out, "the run starts"), 1u) << demo.out;
    EXPECT_EQ(count(demo.out, "the tower climbs the stairs"), 1u) << demo.out;
    EXPECT_GT(count(demo.out, "leader at"), 5u) << demo.out;
}

}  // namespace
}  // namespace throng::test
