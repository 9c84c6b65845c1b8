#include "platform/render/gl/Window.h"

#include <SDL.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/SdlPointer.h"
#include "platform/render/gl/GameWindow.h"
#include "platform/render/gl/GlRenderer.h"

// The one definition of the PNG writer in the program.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace throng {

struct GlWindow::Impl {
    SdlPointer pointer;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Owned by the world `show` was given.
    GlRenderer* renderer = nullptr;
    int viewportWidth = 0, viewportHeight = 0;
    std::function<bool(const void*)> hook;
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        // Audio and haptics may still hold SDL; only the last one out quits it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
};

GlWindow::GlWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlWindow::~GlWindow() = default;

std::unique_ptr<GlWindow> GlWindow::open(const std::string& title, int width, int height, std::string& error,
                                         bool fullscreen) {
    // The window's event loop hears SIGINT and SIGTERM as SDL's quit event,
    // and closes as when the player closes it. Audio and haptics turn SDL's
    // handlers off for runs without a window; the events subsystem starts
    // here first, so it takes them on.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "0", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video device: ") + SDL_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // With no display SDL falls back to a driver that shows nothing; a
    // player would see a program running with no window. Only a run that
    // asks for such a driver (screenshots, tests) gets one.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) &&
        (std::string(driver) == "offscreen" || std::string(driver) == "dummy" || std::string(driver) == "evdev")) {
        error = std::string("no display to open a window on (SDL found only its '") + driver +
                "' driver; set DISPLAY, or SDL_VIDEODRIVER=offscreen to draw without one)";
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI |
                                        SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!impl->window) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    // Waiting for the display until a pacer says otherwise.
    SDL_GL_SetSwapInterval(1);
    return std::unique_ptr<GlWindow>(new GlWindow(std::move(impl)));
}

std::unique_ptr<Window> openGameWindow(const std::string& title, int width, int height, std::string& error,
                                       bool fullscreen) {
    return GlWindow::open(title, width, height, error, fullscreen);
}

int GlWindow::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int GlWindow::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

std::string GlWindow::describe() const {
    return "in a " + std::to_string(width()) + "x" + std::to_string(height()) + " window";
}

int GlWindow::refreshRate() {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

bool GlWindow::setSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

bool GlWindow::isMinimized() const { return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_MINIMIZED) != 0; }

InputSource& GlWindow::pointerInput() { return impl_->pointer; }

bool GlWindow::pumpEvents() {
    bool open = true;
    int pw = 1, ph = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(impl_->window, &pw, &ph);
    SDL_GL_GetDrawableSize(impl_->window, &dw, &dh);
    impl_->pointer.setSizes(Vec2(static_cast<float>(pw), static_cast<float>(ph)),
                            Vec2(static_cast<float>(dw), static_cast<float>(dh)));
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (impl_->hook && impl_->hook(&e)) continue;
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) ||
            (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
            open = false;
        else if (e.type == SDL_KEYDOWN && !e.key.repeat &&
                 (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
            const bool full = (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(impl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else
            impl_->pointer.handle(e);
    }
    // The window may have been resized or turned: the picture follows the
    // new shape from the next frame drawn.
    SDL_GL_GetDrawableSize(impl_->window, &dw, &dh);
    if (impl_->renderer && (dw != impl_->viewportWidth || dh != impl_->viewportHeight)) {
        impl_->renderer->setViewport(dw, dh);
        impl_->viewportWidth = dw;
        impl_->viewportHeight = dh;
    }
    return open;
}

void GlWindow::setEventHook(std::function<bool(const void*)> hook) { impl_->hook = std::move(hook); }

void* GlWindow::sdlWindow() const { return impl_->window; }

void* GlWindow::glContext() const { return impl_->context; }

void GlWindow::stopShowing() { impl_->renderer = nullptr; }

void GlWindow::show(World& world) {
    auto renderer = std::make_unique<GlRenderer>(world);
    impl_->renderer = renderer.get();
    impl_->viewportWidth = width();
    impl_->viewportHeight = height();
    renderer->setViewport(impl_->viewportWidth, impl_->viewportHeight);
    world.addSystem(std::move(renderer));
}

DrawCount GlWindow::drawn() const {
    if (!impl_->renderer) return {};
    return {impl_->renderer->drawCalls(), impl_->renderer->instancesDrawn()};
}

void GlWindow::swap() { SDL_GL_SwapWindow(impl_->window); }

void GlWindow::finish() { glFinish(); }

bool GlWindow::readPixels(std::vector<uint8_t>& rgb, std::string& error) const {
    const int w = width(), h = height();
    const auto row = static_cast<std::size_t>(w) * 3;
    std::vector<uint8_t> bottomUp(row * static_cast<std::size_t>(h));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    if (glGetError() != GL_NO_ERROR) {
        error = "cannot read the frame back";
        return false;
    }
    // GL's rows start at the bottom, an image's at the top.
    rgb.resize(bottomUp.size());
    for (int y = 0; y < h; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(h - 1 - y)), row,
                    rgb.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    return true;
}

bool GlWindow::writeScreenshot(const std::string& path, std::string& error) const {
    std::vector<uint8_t> pixels;
    if (!readPixels(pixels, error)) return false;
    const int w = width(), h = height();
    if (!stbi_write_png(path.c_str(), w, h, 3, pixels.data(), w * 3)) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace throng
