#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context. SDL and
// GL stay inside Window.cpp and GlRenderer.cpp, so nothing the game sees
// includes them. With SDL_VIDEODRIVER=offscreen it needs no display at all,
// which is how screenshots are taken in CI.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/render/Window.h"

namespace throng {

class GlRenderer;

// Also the display a FramePacer paces: the swap and its interval.
class GlWindow final : public Window {
public:
    // Null, with `error` set, when there is no video device or no 3.3 context.
    // The window can be resized; `fullscreen` takes the whole desktop.
    static std::unique_ptr<GlWindow> open(const std::string& title, int width, int height, std::string& error,
                                          bool fullscreen = false);
    ~GlWindow() override;
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // The drawable's size in pixels (what the renderer draws to).
    int width() const override;
    int height() const override;
    // "in a 540x960 window".
    std::string describe() const override;
    // The refresh of the display the window is on, or 0 when unknown.
    int refreshRate() override;
    // Each swap waits for `interval` refreshes (0: does not wait); false
    // when the driver will not.
    bool setSwapInterval(int interval) override;
    // Folded away to the task bar: nothing the player could see is drawn.
    bool isMinimized() const override;
    // Handles the window's events; false once the player has closed it
    // (or pressed Escape). F11 or Alt+Enter switches to the whole screen and
    // back. The left mouse button and the first finger on a
    // touch screen become the primary pointer of `pointerInput()`. The
    // renderer `show` added follows a change of size.
    bool pumpEvents() override;
    // The pointer events gathered by pumpEvents, handed to the frame that
    // polls next: the mouse as the player's finger.
    InputSource& pointerInput() override;
    // Adds a GlRenderer to the world's frame systems, at the window's size.
    void show(World& world) override;
    // The draw calls and instances of the renderer `show` added.
    DrawCount drawn() const override;
    void swap() override;
    // Waits until GL has carried out everything asked of it (for timing).
    void finish();
    // An editor's interface sees each event first, as SDL's `const
    // SDL_Event*` (untyped, so that SDL stays out of this header); when the
    // hook returns true the window does nothing more with it. The game
    // sets none, and the window behaves as described above.
    void setEventHook(std::function<bool(const void* sdlEvent)> hook);
    // The SDL_Window and its GL context, for an interface library that
    // draws into the window (untyped for the same reason).
    void* sdlWindow() const;
    void* glContext() const;
    // Forgets the renderer `show` added, whose world is about to go, so
    // that the window can show another world later (a play inside the
    // editor, then the edited scene again).
    void stopShowing();
    // What was drawn since the last swap, as rows of RGB bytes from the top.
    bool readPixels(std::vector<uint8_t>& rgb, std::string& error) const;
    // The same, written as a PNG.
    bool writeScreenshot(const std::string& path, std::string& error) const override;

private:
    struct Impl;
    explicit GlWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace throng
