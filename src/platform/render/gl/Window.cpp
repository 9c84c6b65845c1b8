#include "platform/render/gl/Window.h"

#include <SDL.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <vector>

// The one definition of the PNG writer in the program.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace throng {

namespace {
class PointerSource final : public InputSource {
public:
    InputEvents pending;
    void poll(double, InputEvents& out) override {
        out.pointer.insert(out.pointer.end(), pending.pointer.begin(), pending.pointer.end());
        pending.pointer.clear();
    }
};
}  // namespace

struct Window::Impl {
    PointerSource pointer;
    bool held = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool vsync = false;
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        // Audio and haptics may still hold SDL; only the last one out quits it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::open(const std::string& title, int width, int height, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video device: ") + SDL_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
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
    impl->vsync = SDL_GL_SetSwapInterval(1) == 0;
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

bool Window::hasVsync() const { return impl_->vsync; }

InputSource& Window::pointerInput() { return impl_->pointer; }

bool Window::pumpEvents() {
    bool open = true;
    // SDL gives window points from the top-left; the game wants drawable
    // pixels from the bottom-left (they differ on high-density screens).
    int pw = 1, ph = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(impl_->window, &pw, &ph);
    SDL_GL_GetDrawableSize(impl_->window, &dw, &dh);
    const float sx = static_cast<float>(dw) / static_cast<float>(std::max(1, pw));
    const float sy = static_cast<float>(dh) / static_cast<float>(std::max(1, ph));
    auto pixel = [&](int x, int y) { return Vec2(static_cast<float>(x) * sx, static_cast<float>(dh) - static_cast<float>(y) * sy); };
    auto& events = impl_->pointer.pending.pointer;
    using Kind = InputEvents::Kind;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) ||
            (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
            open = false;
        // SDL also reports the first finger as the left button, so both play.
        else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
            impl_->held = true;
            events.push_back({Kind::Down, pixel(e.button.x, e.button.y)});
        } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && impl_->held) {
            impl_->held = false;
            events.push_back({Kind::Up, pixel(e.button.x, e.button.y)});
        } else if (e.type == SDL_MOUSEMOTION) {
            events.push_back({Kind::Move, pixel(e.motion.x, e.motion.y)});
        }
    }
    return open;
}

void Window::swap() { SDL_GL_SwapWindow(impl_->window); }

bool Window::writeScreenshot(const std::string& path, std::string& error) const {
    const int w = width(), h = height();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) {
        error = "cannot read the frame back";
        return false;
    }
    // GL's rows start at the bottom, a PNG's at the top.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(path.c_str(), w, h, 3, pixels.data(), w * 3)) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace throng
