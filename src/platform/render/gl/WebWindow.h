#pragma once
// The game's window in a browser page: the page's canvas (#canvas) with a
// WebGL2 context, which is OpenGL ES 3.0, so the same GlRenderer draws in
// it. Emscripten's html5 API stays inside WebWindow.cpp.
//
// - The canvas fills the page (the page's style sees to that) and is drawn
//   at the device's pixel ratio: its drawable follows the page's size and
//   turning, checked at each pumpEvents.
// - The first finger on the canvas (or the left mouse button) is the
//   pointer (WebPointer); the page's scrolling and zooming are stopped by
//   taking the touch events.
// - The browser calls each frame (the page's animation frame) and shows
//   what was drawn when the frame returns: the swap does nothing and the
//   refresh is not known, so the play is paced by the browser, not by a
//   FramePacer.
// - A hidden page (another tab, the phone locked) counts as minimized.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Window.h"

namespace throng {

class GlRenderer;

class WebWindow final : public Window {
public:
    // Null, with `error` set, outside a page (Node) or without WebGL2.
    // `keepFrames` keeps each drawn frame readable after it is shown
    // (WebGL's preserveDrawingBuffer): for a page whose pixels are read.
    static std::unique_ptr<WebWindow> open(std::string& error, bool keepFrames = false);
    ~WebWindow() override;
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    int width() const override;
    int height() const override;
    // "in a 1080x1920 page (3x pixels)".
    std::string describe() const override;
    int refreshRate() override { return 0; }
    bool setSwapInterval(int) override { return false; }
    void swap() override {}
    bool isMinimized() const override;
    // Follows the page's size; true while the page is open.
    bool pumpEvents() override;
    InputSource& pointerInput() override;
    void show(World& world) override;
    DrawCount drawn() const override;
    // Waits until WebGL has carried out everything asked of it (for timing).
    void finish();
    bool readPixels(std::vector<uint8_t>& rgb, std::string& error) const;
    // Written to the program's file system (memory, in a page).
    bool writeScreenshot(const std::string& path, std::string& error) const override;

    struct Impl;

private:
    explicit WebWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace throng
