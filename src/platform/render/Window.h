#pragma once
// Where a play is shown: the game's window (GlWindow, render/gl/), or no
// window at all (NullWindow), for a play nobody watches. A play's loop asks
// the same of both: events, size, pacing and the swap, so it has no branch
// for the headless case.

#include <string>

#include "platform/input/Input.h"
#include "platform/render/FramePacer.h"

namespace throng {

class World;

// What the last frame drew.
struct DrawCount {
    int drawCalls = 0;
    int instances = 0;
};

class Window : public FrameDisplay {
public:
    // The size drawn to, in pixels: the screen the game's input, camera and
    // interface work in.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // How the play is shown, for the line that starts it ("in a 540x960
    // window", "headless").
    virtual std::string describe() const = 0;
    // Handles what happened to the window since the last call; false once
    // it has been closed.
    virtual bool pumpEvents() = 0;
    // Folded away: nothing drawn would be seen.
    virtual bool isMinimized() const = 0;
    // The player's pointer.
    virtual InputSource& pointerInput() = 0;
    // Draws `world` here from now on, in the draw stage of each of its
    // frames, at the window's size as it changes. The world owns what draws
    // and must go before the window does.
    virtual void show(World& world) = 0;
    virtual DrawCount drawn() const = 0;
    // The frame drawn since the last swap as a PNG; false with the reason in
    // `error`.
    virtual bool writeScreenshot(const std::string& path, std::string& error) const = 0;
};

// No window: a fixed screen size for the input and the layout, nothing
// drawn, no events, no pointer, a swap that does nothing.
class NullWindow final : public Window {
public:
    NullWindow(int width, int height) : width_(width), height_(height) {}

    int width() const override { return width_; }
    int height() const override { return height_; }
    std::string describe() const override { return "headless"; }
    bool pumpEvents() override { return true; }
    bool isMinimized() const override { return false; }
    InputSource& pointerInput() override { return noPointer_; }
    void show(World&) override {}
    DrawCount drawn() const override { return {}; }
    bool writeScreenshot(const std::string&, std::string& error) const override {
        error = "there is no window to take a screenshot of";
        return false;
    }
    int refreshRate() override { return 0; }
    bool setSwapInterval(int) override { return false; }
    void swap() override {}

private:
    class NoPointer final : public InputSource {
    public:
        void poll(double, InputEvents&) override {}
    };
    int width_, height_;
    NoPointer noPointer_;
};

}  // namespace throng
