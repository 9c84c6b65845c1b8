// What the run loop does with input it cannot take: a trace or a command
// line asking for a number out of range, a frame step that is not one, a
// pointer off every screen, and a signal to stop. Each goes through the real
// `throng` binary, as a player's shell or a script would run it.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/ThrongCommand.h"

extern char** environ;

namespace throng::test {
namespace {

TEST(BadRunInput, EachIsRefusedWithExitTwoAndAMessageSayingWhatAndWhere) {
    const struct Case {
        const char* name;
        std::string args;   // after `throng --assets ...`; {trace} is the file below
        std::string trace;  // written to {trace} when not empty
        int status;
        std::vector<std::string> said;  // on stderr, or on stdout for a run that plays
        std::vector<std::string> notSaid = {};
    } cases[] = {
        // Traces.
        {"a number beyond a double",
         "simulate 1 --input {trace}",
         R"([{"t": 0.5, "type": "down", "x": 1e400, "y": 1}])",
         2,
         {"{trace}", "1e400 is a number beyond the range of a double"}},
        {"nesting past the limit",
         "simulate 1 --input {trace}",
         std::string(1001, '[') + std::string(1001, ']'),
         2,
         {"{trace}", "nest deeper than 1000 levels"}},
        {"a frame step of 1e300",
         "simulate 1 --input {trace}",
         R"([{"t": 0, "type": "frame", "dt": 1e300}])",
         2,
         {"{trace}", "event 0", "\"dt\" 1e+300", "above 0 and at most 1 s"}},
        {"a frame step just over 1 s",
         "simulate 1 --input {trace}",
         R"([{"t": 0, "type": "frame", "dt": 0.5}, {"t": 1, "type": "frame", "dt": 1.001}])",
         2,
         {"event 1", "\"dt\" 1.001"}},
        {"a frame step of 0",
         "simulate 1 --input {trace}",
         R"([{"t": 0, "type": "frame", "dt": 0}])",
         2,
         {"event 0", "\"dt\" 0"}},
        {"a negative frame step",
         "simulate 1 --input {trace}",
         R"([{"t": 0, "type": "frame", "dt": -0.5}])",
         2,
         {"event 0", "\"dt\" -0.5"}},
        {"a frame step of exactly 1 s is taken",
         "simulate 1 --input {trace} --frames 3",
         R"([{"t": 0, "type": "frame", "dt": 1}])",
         0,
         {"simulated 3 frames (3 s of game time"}},
        {"a drag to x 1e300",
         "simulate 1 --input {trace}",
         R"([{"t": 0.5, "type": "down", "x": 540, "y": 500}, {"t": 1, "type": "move", "x": 1e300, "y": 500}])",
         2,
         {"{trace}", "event 1", "\"x\" 1e+300", "no screen position"}},
        {"a press below a float's range",
         "simulate 1 --input {trace}",
         R"([{"t": 0.5, "type": "down", "x": 1, "y": -1e39}])",
         2,
         {"event 0", "\"y\""}},
        {"a first event at a negative time",
         "simulate 1 --input {trace}",
         R"([{"t": -1e308, "type": "down", "x": 1, "y": 1}])",
         2,
         {"event 0", "\"t\" -1e+308", "negative"},
         {"earlier"}},
        {"a later event at a negative time",
         "simulate 1 --input {trace}",
         R"([{"t": 0.5, "type": "down", "x": 1, "y": 1}, {"t": -0.25, "type": "up", "x": 1, "y": 1}])",
         2,
         {"event 1", "negative"},
         {"earlier"}},
        {"play's trace",
         "play --headless --input {trace}",
         R"([{"t": 1e400, "type": "up", "x": 1, "y": 1}])",
         2,
         {"throng play", "{trace}", "1e400"}},
        // The command line.
        {"a build index beyond an int",
         "simulate 99999999999",
         "",
         2,
         {"there is no scene at build index 99999999999"}},
        {"a frame step of 1e9 s", "simulate 1 --frame-dt 1e9", "", 2, {"--frame-dt", "at most 1 s"}},
        {"an infinite frame step", "simulate 1 --frame-dt inf", "", 2, {"--frame-dt"}},
        {"a frame step that is no number", "simulate 1 --frame-dt nan", "", 2, {"--frame-dt"}},
        {"a frame step of exactly 1 s", "simulate 1 --frame-dt 1 --frames 2", "", 0, {"simulated 2 frames (2 s"}},
        {"seconds beyond a double", "simulate 1 --seconds 1e400", "", 2, {"--seconds", "finite"}},
        {"infinite seconds", "simulate 1 --seconds inf", "", 2, {"--seconds", "finite"}},
        {"seconds that make too many frames",
         "simulate 1 --seconds 1e12",
         "",
         2,
         {"--seconds", "more than 1000000000 frames"}},
        {"a frame step so small the frames do not fit",
         "simulate 1 --seconds 1 --frame-dt 1e-300",
         "",
         2,
         {"more than 1000000000 frames"}},
        {"too many frames", "simulate 1 --frames 99999999999", "", 2, {"--frames 99999999999", "at most 1000000000"}},
        {"frames beyond an int64", "simulate 1 --frames 99999999999999999999", "", 2, {"--frames"}},
        {"a screen wider than an int", "simulate 1 --screen 99999999999x1920", "", 2, {"--screen '99999999999x1920'"}},
        {"a screen with a sign", "simulate 1 --screen +1080x1920", "", 2, {"--screen '+1080x1920'"}},
        {"a window wider than an int",
         "play --headless --window 99999999999x960",
         "",
         2,
         {"--window '99999999999x960'"}},
        // The command line's own range check lets a NaN through.
        {"play's seconds that are no number",
         "play --headless --seconds nan",
         "",
         2,
         {"throng play", "--seconds", "finite"}},
        {"an infinite screenshot time", "play --screenshot {trace} --at inf", "", 2, {"--at"}},
        {"a screenshot time that is no number",
         "play --screenshot {trace} --at nan",
         "",
         2,
         {"throng play", "--at", "finite"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string trace = (dir / "trace.json").string();
        if (!c.trace.empty()) writeText(trace, c.trace);
        // A hang (what a huge frame step was) fails the case instead of the whole suite.
        const auto r =
            runThrong(replaced(c.args, "{trace}", quoted(trace)) + " --data-dir " + quoted((dir / "data").string()),
                      dir, "timeout -s KILL 60");
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::string& text = c.status == 0 ? r.out : r.err;
        for (const auto& s : c.said) {
            const std::string want = replaced(s, "{trace}", trace);
            EXPECT_NE(text.find(want), std::string::npos) << "missing \"" << want << "\" in:\n" << text;
        }
        for (const auto& s : c.notSaid) EXPECT_EQ(text.find(s), std::string::npos) << "\"" << s << "\" in:\n" << text;
        if (c.status != 0) {
            EXPECT_EQ(r.out, "");
        }
    }
}

// A `throng` started in the background, its output in files of `dir`.
class Running {
public:
    Running(const std::string& args, const TempDir& dir, const std::string& env = "")
        : out_(dir / "out.txt"), err_(dir / "err.txt") {
        const std::string cmd = "exec " + env + (env.empty() ? "" : " ") + quoted(THRONG_BINARY) + " --assets " +
                                quoted(THRONG_TEST_ASSETS) + " " + args + " >" + quoted(out_.string()) + " 2>" +
                                quoted(err_.string()) + " </dev/null";
        const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
        if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    }
    ~Running() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    bool started() const { return pid_ > 0; }
    // Waits until `marker` shows on stdout or stderr; false if the process
    // ended first or it took longer than `limit`.
    bool waitFor(const std::string& marker, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (text().find(marker) != std::string::npos) return true;
            if (ended(std::chrono::milliseconds(20))) return false;
        }
        return false;
    }
    // Whether it ended within `limit`; its wait status is in status().
    bool ended(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!ended_) {
            if (::waitpid(pid_, &status_, WNOHANG) == pid_)
                ended_ = true;
            else if (std::chrono::steady_clock::now() >= until)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ended_;
    }
    void signal(int sig) const { ::kill(pid_, sig); }
    int status() const { return status_; }
    // What it has written so far (the shell makes the files as it starts).
    std::string text() const {
        std::string all;
        for (const auto& f : {out_, err_})
            if (std::filesystem::exists(f)) all += readText(f);
        return all;
    }

private:
    std::filesystem::path out_, err_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

TEST(BadRunInput, AHeadlessRunStopsAtOnceOnSigtermOrSigintKilledByIt) {
    for (const char* verb : {"simulate 1 --frames 100000000", "play --headless --seconds 1000000"})
        for (int sig : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(std::string(verb) + ", signal " + std::to_string(sig));
            TempDir dir;
            // --verbose: the scene's load is logged after the audio has
            // started (which is what took the signals), so the run is
            // under way when the signal comes.
            Running run(std::string(verb) + " --verbose --data-dir " + quoted((dir / "data").string()), dir);
            ASSERT_TRUE(run.started());
            ASSERT_TRUE(run.waitFor("loaded from", std::chrono::seconds(60))) << run.text();
            run.signal(sig);
            ASSERT_TRUE(run.ended(std::chrono::seconds(1))) << "still running a second after the signal";
            ASSERT_TRUE(WIFSIGNALED(run.status())) << "exited with " << WEXITSTATUS(run.status()) << ":\n"
                                                   << run.text();
            EXPECT_EQ(WTERMSIG(run.status()), sig);
        }
}

TEST(BadRunInput, TheWindowClosesOnSigtermAsWhenThePlayerClosesIt) {
    TempDir dir;
    // Mesa's drivers leak at exit, which a sanitizer build would report
    // against the game, as in the window tests.
    Running run("play --seconds 1000 --data-dir " + quoted((dir / "data").string()), dir,
                "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0");
    ASSERT_TRUE(run.started());
    if (!run.waitFor("level1 loaded", std::chrono::seconds(60))) {
        const std::string text = run.text();
        if (text.find("Playing") == std::string::npos) GTEST_SKIP() << "no offscreen window here:\n" << text;
        FAIL() << text;
    }
    run.signal(SIGTERM);
    ASSERT_TRUE(run.ended(std::chrono::seconds(2))) << "still running two seconds after the signal";
    ASSERT_TRUE(WIFEXITED(run.status())) << run.text();
    EXPECT_EQ(WEXITSTATUS(run.status()), 0) << run.text();
    // The quit path left the saved settings whole.
    EXPECT_NO_THROW((void)readJson(dir / "data" / "settings.json"));
}

}  // namespace
}  // namespace throng::test
