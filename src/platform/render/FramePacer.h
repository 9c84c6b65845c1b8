#pragma once
// Paces a window's frames to the application's target frame rate, whatever
// the display's refresh, and tells each frame how much real time it stands
// for, so game time follows the clock.
//
// - When the display's refresh is a whole multiple of the target (60 frames
//   a second on a 60 or 120 Hz display), the swap waits for every n-th
//   refresh and so paces the frames itself: nothing is slept on top of it,
//   which would only make a frame miss its refresh.
// - Otherwise (144 or 75 Hz, a refresh the driver does not tell, a driver
//   that will not wait) the swap does not wait and the pacer sleeps until
//   the next frame is due. A swap that was asked to wait but came back at
//   once, frame after frame, is taken for one that never waits.
// - Due times follow one another by 1 / target, counted from the first
//   frame rather than from when the last one ended, so waking late from a
//   sleep shortens the next wait instead of slowing the rate. A frame far
//   behind (a stall) starts the count again from now.
// - A frame's delta is the real time since the frame before began, up to
//   a tenth of a second, so a stall does not jump the run.
//
// The clock and the display are small interfaces: the window and the steady
// clock in play, a fake clock and a fake swap in tests.

#include <cstdint>
#include <optional>

namespace throng {

class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Seconds on a clock that never goes back.
    virtual double now() = 0;
    virtual void sleepUntil(double t) = 0;
};

class FrameDisplay {
public:
    virtual ~FrameDisplay() = default;
    // Refreshes a second, or 0 when the driver does not tell.
    virtual int refreshRate() = 0;
    // Makes each swap wait for `interval` refreshes (0: not at all); false
    // when the driver will not.
    virtual bool setSwapInterval(int interval) = 0;
    virtual void swap() = 0;
};

// A steady clock and a sleep of the operating system.
class SteadyFrameClock final : public FrameClock {
public:
    double now() override;
    void sleepUntil(double t) override;
};

class FramePacer {
public:
    // What a target of 0 or less (the platform's default) paces at.
    static constexpr int kDefaultFrameRate = 60;
    // The longest delta a frame is given.
    static constexpr double kLongestFrame = 0.1;

    FramePacer(FrameClock& clock, FrameDisplay& display) : clock_(clock), display_(display) {}

    // At the start of a frame: the real time since the previous frame began
    // (for the first frame, one frame at the target rate), at most
    // kLongestFrame.
    double beginFrame();
    // After the frame was drawn: swaps, then waits until the next frame is
    // due at `targetFrameRate` (the application's, read after the frame,
    // which may have set it).
    void present(int targetFrameRate);
    // After a pause (a minimized window): the next frame starts the count
    // afresh and is given one frame's delta.
    void restart();

    // The rate in force and whether the swap is what paces it.
    int rate() const { return rate_; }
    bool swapPaces() const { return swapPaces_; }

private:
    void choose(int rate);

    FrameClock& clock_;
    FrameDisplay& display_;
    int rate_ = 0;
    bool swapPaces_ = false;
    bool started_ = false;
    double frameBegan_ = 0, due_ = 0;
    int quickSwaps_ = 0;
};

// How a play's frames keep time. Paced (a window the player may watch),
// they keep to the target rate through a FramePacer and stand for the real
// time they took; not paced (screenshots, no window), the swap does not
// wait, nothing sleeps, and each frame is the step it is given.
class FrameTiming {
public:
    // How long a frame with nothing to show (a minimized window) waits.
    static constexpr double kIdleWait = 0.05;

    FrameTiming(FrameClock& clock, FrameDisplay& display, bool paced);

    // At the start of a frame: the real time it stands for (see
    // FramePacer::beginFrame), or `step` when not paced.
    double beginFrame(double step);
    // After the frame was drawn: swaps, and when paced waits until the next
    // frame is due at `targetFrameRate`.
    void present(int targetFrameRate);
    // Instead of a frame while nothing is shown: waits kIdleWait, and the
    // next frame starts the count afresh, as after any pause.
    void idle();

private:
    FrameClock& clock_;
    FrameDisplay& display_;
    std::optional<FramePacer> pacer_;
};

}  // namespace throng
