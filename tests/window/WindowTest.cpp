// The game window drawing level 1 with no display: SDL's offscreen driver
// gives a GL context on Mesa's software renderer. Where there is no such
// context (no EGL, no Mesa driver) the test skips rather than fails, so the
// default run never needs a display.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "app/Session.h"
#include "platform/input/InputTrace.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Window.h"
#include "support/Frames.h"
#include "support/TempDir.h"
#include "window/WindowSupport.h"

namespace throng::test {
namespace {

TEST(WindowTest, DrawsLevelOneInstancedAndWritesAScreenshot) {
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    std::string error;
    auto window = GlWindow::open("Throng test", 270, 480, error);
    if (!window) GTEST_SKIP() << "no offscreen GL 3.3 context here: " << error;

    TempDir dir;
    app::Session s(THRONG_TEST_ASSETS);
    s.openFacilities(dir.path());
    s.world.input().setScreenSize(Vec2(static_cast<float>(window->width()), static_cast<float>(window->height())));
    auto owned = std::make_unique<GlRenderer>(s.world);
    GlRenderer& renderer = *owned;
    renderer.setViewport(window->width(), window->height());
    s.world.addSystem(std::move(owned));
    // A tap starts the run, so the crowd has grown through the first gates.
    ScriptedInput input(
        {{0.5, TraceEvent::Type::Down, {135, 250}, {}, 0}, {0.55, TraceEvent::Type::Up, {135, 250}, {}, 0}});
    s.world.setInputSource(&input);
    s.load("1");
    stepFrames(s.world, 180);

    ASSERT_GT(renderer.drawCalls(), 0);
    // Two hundred more runners cost instances, not draw calls.
    const int calls = renderer.drawCalls(), instances = renderer.instancesDrawn();
    for (int i = 0; i < 200; ++i) {
        auto& mr = s.world.createObject("Extra").addComponent<MeshRenderer>();
        mr.mesh = "runner";
        mr.material = "runner";
    }
    stepFrames(s.world, 1);
    EXPECT_EQ(renderer.drawCalls(), calls);
    EXPECT_GE(renderer.instancesDrawn(), instances + 200);

    const std::string png = (dir / "level1.png").string();
    ASSERT_TRUE(window->writeScreenshot(png, error)) << error;
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "no PNG at " << png;
    EXPECT_EQ(w, window->width());
    EXPECT_EQ(h, window->height());
    Camera* camera = nullptr;
    for (Scene* scene : s.world.scenes())
        for (Object* root : scene->roots)
            if (!camera) camera = root->getComponentInChildren<Camera>();
    ASSERT_NE(camera, nullptr);
    const auto channel = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    const int bg[3] = {channel(camera->background.r), channel(camera->background.g), channel(camera->background.b)};
    int drawn = 0;
    for (int i = 0; i < w * h; ++i) {
        const unsigned char* p = pixels + 3 * static_cast<std::ptrdiff_t>(i);
        if (std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 6) ++drawn;
    }
    stbi_image_free(pixels);
    // The camera looks down on the track: most of the picture is the world.
    EXPECT_GT(drawn, w * h / 2);
}

}  // namespace
}  // namespace throng::test
