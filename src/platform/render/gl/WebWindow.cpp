/*
 * Runs the game's window on a page's canvas, where input comes by browser callbacks instead of an
 * event queue. open creates the WebGL context, fits the canvas to the page and registers the
 * callbacks, which feed the pointer held in Impl. pumpEvents then only follows the page's size and
 * passes a change on to the renderer that show gave to the world. The screenshot path reads the
 * framebuffer back, flips it and writes a PNG.
 */
#include "platform/render/gl/WebWindow.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#define GL_GLEXT_PROTOTYPES
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "fmt/format.h"
#include "platform/core/World.h"
#include "platform/input/WebPointer.h"
#include "platform/render/gl/GameWindow.h"
#include "platform/render/gl/GlRenderer.h"

// The one definition of the PNG writer in the web program.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace throng {

namespace {

// A CSS selector, shared by the size queries, the context and the canvas listeners, so all of them
// address the same element.
constexpr const char* kCanvas = "#canvas";

// The page's side (web/library.js).
extern "C" int web_has_page();
extern "C" int web_keep_frames();

}  // namespace

// The callbacks hold this object's address as their user data, so it must stay at one place on the
// heap; moving the unique_ptr that owns it does not move it.
struct WebWindow::Impl {
    WebPointer pointer;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    GlRenderer* renderer = nullptr;  // owned by the world `show` was given
    int width = 1, height = 1;       // the drawable, in pixels
    double cssWidth = 1, cssHeight = 1, ratio = 1;
    // The size last given to the renderer, kept apart from width and height so that pumpEvents can
    // tell when the renderer lags behind the canvas.
    int viewportWidth = 0, viewportHeight = 0;

    // The canvas's drawable made the page's size times the pixel ratio.
    void fitToPage() {
        // Starts at zero, so a query that fills in nothing ends up as a 1x1 page through the lower
        // bounds below.
        double w = 0, h = 0;
        emscripten_get_element_css_size(kCanvas, &w, &h);
        const double r = emscripten_get_device_pixel_ratio();
        cssWidth = std::max(w, 1.0);
        cssHeight = std::max(h, 1.0);
        ratio = r > 0 ? r : 1.0;
        // A 360x640 page at ratio 3 gives a 1080x1920 drawable. Rounding covers fractional ratios,
        // and the minimum of 1 keeps the drawable from vanishing.
        const int pw = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
        const int ph = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
        // Setting a canvas's size clears it and reallocates its storage even when the size is the
        // same, so it is done only on a change.
        if (pw != width || ph != height) {
            emscripten_set_canvas_element_size(kCanvas, pw, ph);
            width = pw;
            height = ph;
        }
        // Passed on at every call, since the CSS size can change while the rounded pixel size does
        // not. The pointer gets both sizes because events arrive in CSS pixels and the picture is
        // in drawable pixels.
        pointer.setSizes(Vec2(static_cast<float>(cssWidth), static_cast<float>(cssHeight)),
                         Vec2(static_cast<float>(width), static_cast<float>(height)));
    }

    // The event lists fingers that did not change as well; only the changed ones are passed on, at
    // most 32 of them.
    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        auto& impl = *static_cast<Impl*>(self);
        WebPointer::Finger changed[32];
        int n = 0;
        for (int i = 0; i < e->numTouches && n < 32; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            changed[n++] = {static_cast<long long>(t.identifier), static_cast<float>(t.targetX),
                            static_cast<float>(t.targetY)};
        }
        // Cancel falls into the last case with end, so a touch the browser takes away also counts
        // as lifted.
        const auto phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? WebPointer::Phase::Start
                           : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? WebPointer::Phase::Move
                                                                : WebPointer::Phase::End;
        impl.pointer.touch(phase, changed, n);
        // Taken: no scrolling, no zoom, and no copies as mouse events.
        return EM_TRUE;
    }

    // Presses are heard on the canvas, moves and releases on the window, whose coordinates count
    // from the page's corner. The two agree as long as the canvas starts at that corner.
    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto& impl = *static_cast<Impl*>(self);
        const auto phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? WebPointer::Phase::Start
                           : type == EMSCRIPTEN_EVENT_MOUSEUP ? WebPointer::Phase::End
                                                              : WebPointer::Phase::Move;
        impl.pointer.mouse(phase, static_cast<float>(e->targetX), static_cast<float>(e->targetY), e->button);
        // Moves are heard across the whole window and keep the browser's default handling; presses
        // and releases are taken.
        return type == EMSCRIPTEN_EVENT_MOUSEMOVE ? EM_FALSE : EM_TRUE;
    }

    // Once the focus is gone the release may never arrive, so the pointer is told at once.
    // onVisibility does the same when the page is hidden.
    static EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* self) {
        static_cast<Impl*>(self)->pointer.focusLost();
        return EM_FALSE;
    }

    static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
        if (e->hidden) static_cast<Impl*>(self)->pointer.focusLost();
        return EM_FALSE;
    }

    ~Impl() {
        // The listeners go first because they hold a pointer to this object. The call removes
        // every listener registered through the html5 API in the program, not just those of this
        // window.
        emscripten_html5_remove_all_event_listeners();
        if (context) emscripten_webgl_destroy_context(context);
    }
};

WebWindow::WebWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebWindow::~WebWindow() = default;

std::unique_ptr<WebWindow> WebWindow::open(std::string& error, bool keepFrames) {
    // Comes before the first html5 call, as those need a document to work on.
    if (!web_has_page()) {
        error = "no page to draw in (the web window needs a browser page with a #canvas)";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    // An opaque canvas: the alpha values left in the frame do not blend it with the page behind.
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    // As the desktop window draws: no multisampling.
    attrs.antialias = EM_FALSE;
    attrs.preserveDrawingBuffer = keepFrames ? EM_TRUE : EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    impl->context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (impl->context <= 0) {
        error = "no WebGL2 context on the page's canvas";
        return nullptr;
    }
    // GL calls act on the current context, so this has to come before the renderer or anything
    // else uses GL.
    emscripten_webgl_make_context_current(impl->context);
    // fitToPage never computes less than 1, so zeros force it to set the canvas's size this first
    // time. With the default of 1 a 1x1 page would look unchanged and the canvas would keep its
    // old size.
    impl->width = impl->height = 0;
    impl->fitToPage();
    // Still valid after the move into the window below, which hands over ownership but leaves the
    // object where it is.
    void* self = impl.get();
    emscripten_set_touchstart_callback(kCanvas, self, EM_TRUE, Impl::onTouch);
    emscripten_set_touchmove_callback(kCanvas, self, EM_TRUE, Impl::onTouch);
    emscripten_set_touchend_callback(kCanvas, self, EM_TRUE, Impl::onTouch);
    emscripten_set_touchcancel_callback(kCanvas, self, EM_TRUE, Impl::onTouch);
    emscripten_set_mousedown_callback(kCanvas, self, EM_TRUE, Impl::onMouse);
    // A drag that leaves the canvas still moves and ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, Impl::onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, Impl::onMouse);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, Impl::onBlur);
    emscripten_set_visibilitychange_callback(self, EM_TRUE, Impl::onVisibility);
    return std::unique_ptr<WebWindow>(new WebWindow(std::move(impl)));
}

// The title, the size and the fullscreen flag are ignored, since the page decides all of them.
std::unique_ptr<Window> openGameWindow(const std::string&, int, int, std::string& error, bool) {
    // The pixels of a page whose frames a test reads (?keep-frames).
    const bool keep = web_keep_frames() != 0;
    return WebWindow::open(error, keep);
}

int WebWindow::width() const { return impl_->width; }

int WebWindow::height() const { return impl_->height; }

std::string WebWindow::describe() const {
    return fmt::format("in a {}x{} page ({:g}x pixels)", impl_->width, impl_->height, impl_->ratio);
}

bool WebWindow::isMinimized() const {
    EmscriptenVisibilityChangeEvent v;
    // When the query fails the window counts as visible, so the game goes on drawing.
    return emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS && v.hidden;
}

// Handles no input, which the callbacks have already delivered by then. The size is compared with
// the renderer's last one, so setViewport runs only after a real change.
bool WebWindow::pumpEvents() {
    impl_->fitToPage();
    if (impl_->renderer && (impl_->width != impl_->viewportWidth || impl_->height != impl_->viewportHeight)) {
        impl_->renderer->setViewport(impl_->width, impl_->height);
        impl_->viewportWidth = impl_->width;
        impl_->viewportHeight = impl_->height;
    }
    return true;
}

InputSource& WebWindow::pointerInput() { return impl_->pointer; }

// The world takes ownership and the window keeps a plain pointer, which pumpEvents and drawn use;
// the world must therefore outlive those calls. The pointer is taken before the move empties
// `renderer`.
void WebWindow::show(World& world) {
    auto renderer = std::make_unique<GlRenderer>(world);
    impl_->renderer = renderer.get();
    impl_->viewportWidth = impl_->width;
    impl_->viewportHeight = impl_->height;
    renderer->setViewport(impl_->width, impl_->height);
    world.addSystem(std::move(renderer));
}

DrawCount WebWindow::drawn() const {
    // Before show there is no renderer, and the counts are the defaults.
    if (!impl_->renderer) return {};
    return {impl_->renderer->drawCalls(), impl_->renderer->instancesDrawn()};
}

void WebWindow::finish() { glFinish(); }

// Without keepFrames the browser may discard the drawing buffer once the frame is shown, so the
// read belongs in the same frame as the drawing. On failure `rgb` is left as it was.
bool WebWindow::readPixels(std::vector<uint8_t>& rgb, std::string& error) const {
    const int w = impl_->width, h = impl_->height;
    // WebGL reads RGBA bytes in any case; RGB is not promised.
    std::vector<uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) {
        error = "cannot read the frame back";
        return false;
    }
    // GL's rows start at the bottom, an image's at the top.
    rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Takes row h - 1 - y of the source and drops the alpha byte. In a 2x3 frame, pixel x
            // = 1 of the top row is read from byte (2 * 2 + 1) * 4 = 20 and written to byte 3.
            const std::size_t from =
                (static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
            const std::size_t to =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
            std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(from), 3,
                        rgb.begin() + static_cast<std::ptrdiff_t>(to));
        }
    return true;
}

bool WebWindow::writeScreenshot(const std::string& path, std::string& error) const {
    std::vector<uint8_t> pixels;
    if (!readPixels(pixels, error)) return false;
    const int w = impl_->width, h = impl_->height;
    // The last argument is the row stride in bytes, w * 3 because readPixels packs the rows
    // without padding.
    if (!stbi_write_png(path.c_str(), w, h, 3, pixels.data(), w * 3)) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace throng
