#pragma once
// Driving a world through frames from a test.

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/World.h"
#include "platform/scene/Table.h"

namespace throng::test {

// A phone frame; 0.02 s physics steps against it give five steps per six
// frames, which several tests lean on.
inline constexpr double kFrameDt = 1.0 / 60.0;

inline void stepFrames(World& world, int n, double dt = kFrameDt) {
    for (int i = 0; i < n; ++i) world.runFrame(dt);
}

// Runs a test's code from inside a frame's onFrame, so that what it does
// meets the rules of a running frame rather than those of the gaps between.
class OnFrame : public Component {
    THRONG_COMPONENT(OnFrame)
public:
    explicit OnFrame(std::function<void()> fn) : fn_(std::move(fn)) {}

protected:
    void onFrame() override { fn_(); }

private:
    std::function<void()> fn_;
};

// Runs `fn` inside frame number `frame` (its onFrame stage); frame 0 runs it
// at once, before any frame.
inline void atFrame(World& world, int64_t frame, std::function<void()> fn) {
    if (frame <= world.frameCount()) {
        fn();
        return;
    }
    world.createObject("atFrame").addComponent<OnFrame>([&world, frame, fn = std::move(fn)] {
        if (world.frameCount() == frame) fn();
    });
}

}  // namespace throng::test
