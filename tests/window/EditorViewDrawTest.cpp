// The editor's view on the screen: the world through the editor's own
// camera with the guide lines over it, and, with the view given back, the
// game's camera again with no lines. A shipped level opened in edit mode
// shows its track. Skips where no GL context can be made; with
// THRONG_CAPTURE_DIR set the pictures are kept there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor/Picking.h"
#include "editor/Viewport.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Window.h"
#include "platform/scene/SceneManager.h"
#include "platform/spline/TrackSpline.h"
#include "window/WindowSupport.h"

namespace throng::test {
namespace {

using editor::Viewport;
using editor::ViewportContext;

constexpr int kW = 320, kH = 240;

bool greenish(Rgb c) { return c.g > c.r + 50 && c.g > c.b + 50; }

class EditorViewDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = GlWindow::open("Throng editor view test", kW, kH, error);
        if (!window) GTEST_SKIP() << "no offscreen GL 3.3 context here: " << error;
        world.setMode(WorldMode::Edit);
        world.input().setScreenSize(Vec2(kW, kH));
        renderer = std::make_unique<GlRenderer>(world);
        renderer->setViewport(window->width(), window->height());
    }

    Image draw(const char* name) {
        renderer->draw();
        if (const char* keep = std::getenv("THRONG_CAPTURE_DIR")) {
            EXPECT_TRUE(window->writeScreenshot(std::string(keep) + "/" + name + ".png", error)) << error;
        }
        auto img = readFrame(*window, error);
        EXPECT_TRUE(img) << error;
        return img ? *img : Image{};
    }
    // A point of the editor's view (pixels from the top-left) in the
    // picture's coordinates (from the bottom-left).
    static Vec2 shown(const Vec3& s) { return Vec2(s.x, static_cast<float>(kH) - s.y); }

    ScopedEnv driver{"SDL_VIDEODRIVER", "offscreen"};
    std::string error;
    std::unique_ptr<GlWindow> window;
    World world;
    std::unique_ptr<GlRenderer> renderer;
    Viewport view;
};

TEST_F(EditorViewDrawTest, TheWorldThroughTheEditorsCameraWithItsLinesThenTheGamesAgain) {
    Scene& scene = world.createScene("edited");
    // The game's camera looks up at an empty sky.
    Object& cam = world.createObject("Camera");
    cam.setLocalEulerAngles({-80, 0, 0});
    const Color sky{0.2f, 0.3f, 0.9f, 1};
    cam.addComponent<Camera>().background = sky;
    Object& cube = world.createObject("Cube");
    cube.addComponent<MeshRenderer>();
    Object& volume = world.createObject("Volume");
    volume.setLocalPosition({2.5f, 0, 0});
    volume.addComponent<BoxCollider>().size = {1, 1, 1};

    editor::OrbitCamera& oc = view.camera();
    oc.target = Vec3(1, 0, 0);
    oc.pitch = 20;
    oc.distance = 8;
    ViewportContext ctx{world, scene, nullptr, {}, {}};
    view.prepareDraw(*renderer, ctx, kW, kH);
    const Image edited = draw("editor-view");
    const Rgb bg = toRgb(sky);
    EXPECT_FALSE(near(edited.at(shown(oc.toScreen(Vec3(0), kW, kH))), bg, 10)) << "the cube in front of the sky";
    // The volume's box: its front top edge, drawn in the collider colour.
    const Vec2 edge = shown(oc.toScreen(Vec3(2.5f, 0.5f, -0.5f), kW, kH));
    EXPECT_GT(edited.share(edge, 2, greenish), 0.0) << "the collider's line";
    EXPECT_TRUE(near(edited.at(5, 5), bg, 3)) << "the scene camera's sky behind";

    renderer->setViewOverride(std::nullopt);
    const Image game = draw("game-view");
    EXPECT_TRUE(near(game.at(kW / 2, kH / 2), bg, 3)) << "the game's camera sees only sky";
    EXPECT_EQ(game.share(edge, 2, greenish), 0.0) << "no lines without the editor's view";
}

TEST_F(EditorViewDrawTest, APartOfTheWindowIsClearedAndDrawnAlone) {
    world.createScene("edited");
    ViewOverride v;
    v.background = {0.9f, 0.1f, 0.1f, 1};
    renderer->setViewOverride(v);
    draw("whole");
    v.background = {0.1f, 0.1f, 0.9f, 1};
    renderer->setViewOverride(v);
    renderer->setViewport(kW / 2, 0, kW / 2, kH);
    const Image img = draw("right-half");
    EXPECT_TRUE(near(img.at(kW / 4, kH / 2), toRgb({0.9f, 0.1f, 0.1f, 1}), 3)) << "the left half is left alone";
    EXPECT_TRUE(near(img.at(3 * kW / 4, kH / 2), toRgb(v.background), 3));
}

TEST_F(EditorViewDrawTest, ALevelOpenedForEditingShowsItsTrack) {
    const Assets assets(THRONG_TEST_ASSETS);
    SceneLoader& loader = SceneManager::install(world, assets).loader();
    const Scene& scene = loader.loadReplacingPath(std::string(THRONG_TEST_ASSETS) + "/scenes/level1.json");
    TrackSpline* track = nullptr;
    for (Object* root : scene.roots)
        if (!track) track = root->getComponentInChildren<TrackSpline>();
    ASSERT_NE(track, nullptr);
    ViewportContext ctx{world, scene, nullptr, {}, {}};
    view.handleInput({.width = kW, .height = kH}, ctx);
    view.frameScene(ctx);
    view.prepareDraw(*renderer, ctx, kW, kH);
    const Image img = draw("level1-edit");
    // The ribbon's kerbs are red and white, the ground green: a quarter of
    // the way along, the track's middle is neither sky nor grass.
    const Vec2 at = shown(view.camera().toScreen(track->pointAt(0.25), kW, kH));
    const Rgb mid = img.at(at);
    EXPECT_FALSE(greenish(mid)) << "grass where the track should be: " << mid.r << " " << mid.g << " " << mid.b;
    // Near, looking down on its start.
    view.camera().target = track->pointAt(0.05);
    view.camera().distance = 25;
    view.camera().pitch = 50;
    view.prepareDraw(*renderer, ctx, kW, kH);
    const Image close = draw("level1-edit-near");
    const Rgb start = close.at(shown(view.camera().toScreen(view.camera().target, kW, kH)));
    EXPECT_FALSE(greenish(start)) << "grass where the track should be: " << start.r << " " << start.g << " " << start.b;

    // Selected: the handle over everything, its x arrow red.
    ctx.selected = &track->object();
    view.prepareDraw(*renderer, ctx, kW, kH);
    const Image chosen = draw("level1-edit-selected");
    const float half =
        editor::TransformHandle::frameOf(track->object(), editor::Tool::Move, view.camera(), kH).length / 2;
    const Vec2 arrow = shown(view.camera().toScreen(track->object().position() + Vec3(half, 0, 0), kW, kH));
    EXPECT_GT(chosen.share(arrow, 1, [](Rgb c) { return c.r > c.g + 80 && c.r > c.b + 80; }), 0.0)
        << "the move handle's x arrow";
}

}  // namespace
}  // namespace throng::test
