/*
 * Spaces frames out in time and measures the delta each one stands for. A frame runs from
 * beginFrame, which stamps its start, to present, which swaps and then waits if needed; both work
 * on the same start and due times. FrameTiming forwards to a pacer only when paced, and otherwise
 * swaps without waiting.
 */
#include "platform/render/FramePacer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace throng {

double SteadyFrameClock::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SteadyFrameClock::sleepUntil(double t) {
    const double left = t - now();
    if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

double FramePacer::beginFrame() {
    const double t = clock_.now();
    double dt;
    if (!started_) {
        // The rate is still 0 until the first present chooses one, so the very first delta is 1/60
        // s.
        dt = 1.0 / (rate_ > 0 ? rate_ : kDefaultFrameRate);
        started_ = true;
        due_ = t;
    } else {
        dt = std::min(t - frameBegan_, kLongestFrame);
    }
    frameBegan_ = t;
    return dt;
}

void FramePacer::choose(int rate) {
    rate_ = rate;
    // A refresh the driver rounds (59 for 59.94 Hz) still counts as a multiple.
    const int refresh = display_.refreshRate();
    // At a target of 60, a refresh of 120 gives n = 2 and matches exactly, while 144 also rounds
    // to 2 but misses by 24, so the pacer sleeps instead.
    const int n = refresh > 0 ? static_cast<int>(std::lround(static_cast<double>(refresh) / rate)) : 0;
    swapPaces_ = n >= 1 && std::abs(refresh - n * rate) <= 1 && display_.setSwapInterval(n);
    if (!swapPaces_) display_.setSwapInterval(0);
    quickSwaps_ = 0;
    // present adds one period right after this, making the current frame due one period after it
    // began.
    due_ = frameBegan_;
}

void FramePacer::present(int targetFrameRate) {
    const int rate = targetFrameRate > 0 ? targetFrameRate : kDefaultFrameRate;
    if (rate != rate_) choose(rate);
    const double period = 1.0 / rate_;
    display_.swap();
    const double t = clock_.now();
    due_ += period;
    if (swapPaces_) {
        // A swap that waits for its refresh comes back about a period after
        // the frame began; one that keeps coming back at once does not wait.
        quickSwaps_ = t - frameBegan_ < 0.5 * period ? quickSwaps_ + 1 : 0;
        if (quickSwaps_ < 3) {
            // Keeps the due time current, so if sleeping takes over on the third quick swap it
            // counts from the last swap.
            due_ = t;
            return;
        }
        display_.setSwapInterval(0);
        swapPaces_ = false;
    }
    // Smaller delays keep their due time and are caught up by skipping sleeps.
    if (t > due_ + kLongestFrame) due_ = t;
    if (due_ > t) clock_.sleepUntil(due_);
}

void FramePacer::restart() { started_ = false; }

FrameTiming::FrameTiming(FrameClock& clock, FrameDisplay& display, bool paced) : clock_(clock), display_(display) {
    if (paced)
        pacer_.emplace(clock, display);
    else
        display.setSwapInterval(0);
}

double FrameTiming::beginFrame(double step) { return pacer_ ? pacer_->beginFrame() : step; }

void FrameTiming::present(int targetFrameRate) {
    if (pacer_)
        pacer_->present(targetFrameRate);
    else
        display_.swap();
}

void FrameTiming::idle() {
    clock_.sleepUntil(clock_.now() + kIdleWait);
    if (pacer_) pacer_->restart();
}

}  // namespace throng
