// The window's pacing, on a fake clock and a fake display: frames keep to
// the application's target rate whatever the display's refresh, and game
// time keeps to the clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/render/FramePacer.h"
#include "support/LeaderRig.h"

namespace throng::test {
namespace {

// Time moves only when the test, a sleep or a swap moves it. A sleep wakes
// a little late, as an operating system's does.
class FakeClock final : public FrameClock {
public:
    double now() override { return t; }
    void sleepUntil(double until) override { t = std::max(t, until + kOversleep); }
    static constexpr double kOversleep = 0.0004;
    double t = 0;
};

// A display refreshing `refresh` times a second. A swap asked to wait
// returns at the interval-th refresh after the last one shown (the first
// one to come if that has passed); one that does not wait returns at once.
class FakeDisplay final : public FrameDisplay {
public:
    FakeDisplay(FakeClock& clock, int refresh, bool honoursInterval)
        : clock_(clock), refresh_(refresh), honours_(honoursInterval) {}
    int refreshRate() override { return refresh_; }
    bool setSwapInterval(int n) override {
        interval_ = n;
        return true;  // a driver that ignores it says yes all the same
    }
    void swap() override {
        if (!honours_ || interval_ == 0 || refresh_ == 0) return;
        const auto next = static_cast<int64_t>(std::ceil(clock_.t * refresh_ - 1e-9));
        shown_ = std::max(next, shown_ + interval_);
        clock_.t = static_cast<double>(shown_) / refresh_;
    }

private:
    FakeClock& clock_;
    int refresh_;
    bool honours_;
    int interval_ = 0;
    int64_t shown_ = -1000;
};

// A finger pressed at 1 s of real time that moves right at 600 pixels a
// second until it lets go at 2 s: the events of a frame are where the
// finger is on the clock when the frame polls.
class DraggingFinger final : public InputSource {
public:
    explicit DraggingFinger(FakeClock& clock) : clock_(clock) {}
    void poll(double, InputEvents& out) override {
        const double t = clock_.now();
        const auto at = [](double s) { return Vec2(static_cast<float>(200 + 600 * std::clamp(s - 1, 0.0, 1.0)), 400); };
        if (!down_ && !done_ && t >= 1) {
            down_ = true;
            out.pointer.push_back({InputEvents::Kind::Down, at(t)});
        } else if (down_) {
            out.pointer.push_back({InputEvents::Kind::Move, at(t)});
            if (t >= 2) {
                out.pointer.push_back({InputEvents::Kind::Up, at(t)});
                down_ = false;
                done_ = true;
            }
        }
    }

private:
    FakeClock& clock_;
    bool down_ = false, done_ = false;
};

struct PacedRun {
    int framesInLastSecond = 0;  // frames begun from 2 s to 3 s of the clock
    double gameTime = 0, clockTime = 0;
    float offset = 0;  // the leader's sideways offset at the end
};

// Plays 3 s of the clock as the window does: each frame takes its delta
// from the pacer, works for 4 ms, then is presented at the rate the world
// asks for (the leader asks for 60).
PacedRun playPaced(int refresh, bool honoursInterval, int targetFrameRate) {
    FakeClock clock;
    FakeDisplay display(clock, refresh, honoursInterval);
    FramePacer pacer(clock, display);
    World world;
    DraggingFinger finger(clock);
    world.setInputSource(&finger);
    LeaderRig rig = makeLeaderRig(world);
    rig.movement.xMin = -100;
    rig.movement.xMax = 100;
    rig.movement.dragSpeed = 0.1f;
    rig.movement.continueMoving();
    PacedRun r;
    while (clock.t < 3) {
        const double began = clock.t;
        world.runFrame(pacer.beginFrame());
        if (began >= 2) ++r.framesInLastSecond;
        if (targetFrameRate != 60) world.app().targetFrameRate = targetFrameRate;
        clock.t += 0.004;
        pacer.present(world.app().targetFrameRate);
    }
    r.gameTime = world.time();
    r.clockTime = clock.t;
    r.offset = rig.leader.localPosition().x;
    return r;
}

TEST(FramePacer, KeepsToTheTargetRateAndGameTimeToTheClockWhateverTheDisplay) {
    const struct {
        const char* name;
        int refresh;
        bool honoursInterval;
        int target;
    } cases[] = {
        {"60 Hz display", 60, true, 60},
        {"144 Hz display", 144, true, 60},
        {"120 Hz display, every other refresh", 120, true, 60},
        {"50 Hz display, slower than the target", 50, true, 60},
        {"a driver that does not tell its refresh", 0, true, 60},
        {"a swap that never waits though asked to", 60, false, 60},
        {"30 frames a second asked for on a 144 Hz display", 144, true, 30},
        {"30 frames a second on a 60 Hz display", 60, true, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PacedRun r = playPaced(c.refresh, c.honoursInterval, c.target);
        EXPECT_NEAR(r.framesInLastSecond, c.target, 1);
        // Game time ends within one frame of the clock (the last frame is
        // counted when it begins).
        EXPECT_NEAR(r.gameTime, r.clockTime, 1.0 / c.target + 0.005);
    }
}

TEST(FramePacer, TheSameDragMovesTheLeaderAsFarOnA144HzDisplayAsOnA60HzOne) {
    const PacedRun at60 = playPaced(60, true, 60);
    const PacedRun at144 = playPaced(144, true, 60);
    // 600 pixels of drag: the leader moved well off its start on both.
    ASSERT_GT(at60.offset, 0.5f);
    EXPECT_NEAR(at144.offset, at60.offset, 0.01f * at60.offset);
    EXPECT_NEAR(at144.gameTime, at60.gameTime, 1.0 / 60);
}

TEST(FramePacer, AStallCountsAtMostATenthOfASecondAndTheRateGoesOnFromThere) {
    FakeClock clock;
    FakeDisplay display(clock, 144, true);
    FramePacer pacer(clock, display);
    EXPECT_NEAR(pacer.beginFrame(), 1.0 / 60, 1e-12);  // the first frame: one frame's worth
    pacer.present(60);
    EXPECT_NEAR(pacer.beginFrame(), 1.0 / 60 + FakeClock::kOversleep, 1e-9);
    clock.t += 2.0;  // the frame stalls for 2 s
    pacer.present(60);
    EXPECT_NEAR(pacer.beginFrame(), FramePacer::kLongestFrame, 1e-12);
    // No burst of frames to catch up: the next is a frame's time later.
    pacer.present(60);
    EXPECT_NEAR(pacer.beginFrame(), 1.0 / 60 + FakeClock::kOversleep, 1e-9);
}

// A window opens with its swap waiting for the refresh, as GlWindow's does.
TEST(FrameTiming, NotPacedNothingWaitsAndEachFrameIsTheStepItIsGiven) {
    FakeClock clock;
    FakeDisplay display(clock, 60, true);
    display.setSwapInterval(1);
    FrameTiming timing(clock, display, false);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(timing.beginFrame(0.25), 0.25);
        timing.present(60);
    }
    // The swap was told not to wait, and nothing slept.
    EXPECT_EQ(clock.t, 0);
}

TEST(FrameTiming, PacedAFrameIsRealTimeAndAfterAPauseTheCountStartsAgain) {
    FakeClock clock;
    FakeDisplay display(clock, 144, true);
    FrameTiming timing(clock, display, true);
    // The step is not what a paced frame stands for: the clock is.
    EXPECT_NEAR(timing.beginFrame(0.25), 1.0 / 60, 1e-12);
    timing.present(60);
    EXPECT_NEAR(timing.beginFrame(0.25), 1.0 / 60 + FakeClock::kOversleep, 1e-9);
    const double before = clock.t;
    timing.idle();
    EXPECT_NEAR(clock.t - before, FrameTiming::kIdleWait + FakeClock::kOversleep, 1e-9);
    clock.t += 5;  // minimized a while longer
    EXPECT_NEAR(timing.beginFrame(0.25), 1.0 / 60, 1e-12) << "one frame's delta, not the pause";
}

}  // namespace
}  // namespace throng::test
