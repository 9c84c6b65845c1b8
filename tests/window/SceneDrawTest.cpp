// What the world's 3D pass puts on the screen, read back from PNGs of an
// offscreen window: draw calls that do not grow with a crowd, the two
// crowds' colours where they stand, particles of a live effect, shadows
// under runners. Skips where no GL context can be made.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Session.h"
#include "platform/animation/Animator.h"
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

// The frame with rows from the top, as the picture reads.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    Rgb at(int x, int y) const {
        const unsigned char* p = rgb.data() + 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x);
        return {p[0], p[1], p[2]};
    }
    // Pixels in a box around (x, y) that pass a test.
    int count(int cx, int cy, int half, const std::function<bool(Rgb)>& test) const {
        int n = 0;
        for (int y = std::max(0, cy - half); y < std::min(h, cy + half); ++y)
            for (int x = std::max(0, cx - half); x < std::min(w, cx + half); ++x)
                if (test(at(x, y))) ++n;
        return n;
    }
};

bool bluish(Rgb c) { return c.b > c.r + 60 && c.b > c.g; }
bool reddish(Rgb c) { return c.r > c.b + 60 && c.r > c.g + 40; }

class SceneDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = GlWindow::open("Throng scene test", 270, 480, error);
        if (!window) GTEST_SKIP() << "no offscreen GL 3.3 context here: " << error;
        s.openFacilities(dir.path());
        s.world.input().setScreenSize(Vec2(static_cast<float>(window->width()), static_cast<float>(window->height())));
        auto owned = std::make_unique<GlRenderer>(s.world);
        renderer = owned.get();
        renderer->setViewport(window->width(), window->height());
        s.world.addSystem(std::move(owned));
    }

    // A camera above and behind the origin looking down the +z way, and
    // the ground, as the levels have them.
    void makeStage() {
        s.world.createScene("stage");
        Object& cam = s.world.createObject("Camera");
        cam.setLocalPosition({0, 5, -5});
        cam.setLocalEulerAngles({40, 0, 0});
        camera = &cam.addComponent<Camera>();
        Object& ground = s.world.createObject("Ground");
        ground.setLocalPosition({0, -0.5f, 50});
        auto& mr = ground.addComponent<MeshRenderer>();
        mr.mesh = "ground";
        mr.material = "ground";
    }

    Object& runner(Vec3 at, Color tint, const char* state = "Walking") {
        Object& o = s.world.createObject("Runner");
        o.setLocalPosition(at);
        auto& mr = o.addComponent<MeshRenderer>();
        mr.mesh = "runner";
        mr.material = "runner";
        mr.tint = tint;
        o.addComponent<Animator>().initialState = state;
        return o;
    }

    // The frame drawn last, read back (rows from the top).
    Picture shoot() {
        Picture p;
        auto img = readFrame(*window, error);
        EXPECT_TRUE(img) << error;
        if (img) {
            p.w = img->width;
            p.h = img->height;
            p.rgb = std::move(img->rgb);
        }
        return p;
    }

    // Where a world point lands in the picture (rows from the top).
    std::pair<int, int> pixelOf(const Picture& p, Vec3 world) const {
        const Vec3 v = camera->worldToViewportPoint(world);
        return {static_cast<int>(v.x * static_cast<float>(p.w)),
                static_cast<int>((1.0f - v.y) * static_cast<float>(p.h))};
    }

    ScopedEnv driver{"SDL_VIDEODRIVER", "offscreen"};
    std::string error;
    std::unique_ptr<GlWindow> window;
    TempDir dir;
    app::Session s{THRONG_TEST_ASSETS};
    GlRenderer* renderer = nullptr;
    Camera* camera = nullptr;
};

TEST_F(SceneDrawTest, ACrowdOfFiveHundredTakesTheDrawCallsOfTen) {
    makeStage();
    // One of the ten far off, so the far figure is drawn from the start.
    for (int i = 0; i < 10; ++i) {
        const int row = i / 5;
        runner({static_cast<float>(i % 5) - 2, 0, i == 9 ? 15.0f : 3.0f + static_cast<float>(row)},
               {0.2f, 0.45f, 1, 1});
    }
    stepFrames(s.world, 2);
    const int calls = renderer->drawCalls(), instances = renderer->instancesDrawn();
    ASSERT_GT(calls, 0);
    for (int i = 10; i < 500; ++i) {
        const int row = i / 25;
        runner({static_cast<float>(i % 25) * 0.5f - 6, 0, 3.0f + static_cast<float>(row) * 0.6f},
               {0.95f, 0.2f, 0.2f, 1}, i % 2 ? "Win" : "Idle");
    }
    stepFrames(s.world, 1);
    EXPECT_EQ(renderer->drawCalls(), calls);
    // Each runner is a figure and a shadow.
    EXPECT_GE(renderer->instancesDrawn(), instances + 2 * 490);
}

TEST_F(SceneDrawTest, AFarRunnerIsDrawnCheaplyYetStillStandsInItsColourWhereItIs) {
    makeStage();
    Object& o = runner({1.5f, 0, 4}, {0.2f, 0.45f, 1, 1});
    o.setActive(false);
    stepFrames(s.world, 1);
    const long long stage = renderer->verticesDrawn();
    o.setActive(true);
    stepFrames(s.world, 1);
    const long long near = renderer->verticesDrawn() - stage;
    // About thirty pixels tall.
    const Vec3 at{1.5f, 0, 15};
    o.setLocalPosition(at);
    stepFrames(s.world, 1);
    const long long far = renderer->verticesDrawn() - stage;
    EXPECT_LT(2 * far, near);

    const Picture p = shoot();
    ASSERT_FALSE(p.rgb.empty());
    const auto [fx, fy] = pixelOf(p, at);
    const auto [hx, hy] = pixelOf(p, at + Vec3(0, 1.3f, 0));
    ASSERT_GT(fy - hy, 8);
    ASSERT_LT(fy - hy, 40) << "the runner should stand small on the screen";
    // Its body fills a good part of the column between its feet and its
    // head, and nothing of it shows beside that.
    const int body = p.count(fx, (fy + hy) / 2, (fy - hy) / 2, bluish);
    EXPECT_GT(body, (fy - hy) * (fy - hy) / 8);
    EXPECT_EQ(p.count(fx - 3 * (fy - hy), (fy + hy) / 2, (fy - hy) / 2, bluish), 0);
}

TEST_F(SceneDrawTest, TheTwoCrowdsShowTheirOwnColoursWhereTheyStand) {
    // The recorded good run of level 1: at 8 s the crowd is past the third
    // gates and the first opponent stands in view ahead.
    ScriptedInput input(readTraceFile(std::string(THRONG_TEST_FIXTURES) + "/traces/level1-good-run.json"));
    s.world.setInputSource(&input);
    s.load("1");
    stepFrames(s.world, 8 * 60);
    camera = nullptr;
    Object* leader = nullptr;
    Object* opponent = nullptr;
    for (Scene* scene : s.world.scenes()) {
        if (!camera)
            for (Object* root : scene->roots)
                if (!camera) camera = root->getComponentInChildren<Camera>();
        if (!leader) leader = s.world.findInScene(*scene, "Track/Follower/Leader");
        if (!opponent) opponent = s.world.findInScene(*scene, "Level/Opponent1");
    }
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(opponent, nullptr);
    const Picture p = shoot();
    ASSERT_FALSE(p.rgb.empty());

    const auto [lx, ly] = pixelOf(p, leader->position() + Vec3(0, 0.6f, 0));
    const auto [ox, oy] = pixelOf(p, opponent->position() + Vec3(0, 0.6f, 0));
    ASSERT_TRUE(lx > 0 && lx < p.w && ly > 0 && ly < p.h) << "leader off screen at " << lx << "," << ly;
    ASSERT_TRUE(ox > 0 && ox < p.w && oy > 0 && oy < p.h) << "opponent off screen at " << ox << "," << oy;
    // The player's blues ring the leader; the opponent's reds stand round
    // its own spot; the other's colour is at most a trace at each (the
    // kerbs are red too).
    const int blueAtLeader = p.count(lx, ly, 50, bluish), redAtLeader = p.count(lx, ly, 50, reddish);
    const int redAtOpponent = p.count(ox, oy, 18, reddish), blueAtOpponent = p.count(ox, oy, 18, bluish);
    EXPECT_GT(blueAtLeader, 400);
    EXPECT_GT(blueAtLeader, 5 * redAtLeader);
    EXPECT_GT(redAtOpponent, 60);
    EXPECT_GT(redAtOpponent, 5 * blueAtOpponent);
}

TEST_F(SceneDrawTest, ALiveEffectDrawsParticlesWhereItIs) {
    makeStage();
    Object& fx = s.world.createObject("Burst");
    fx.setLocalPosition({0, 1, 4});
    auto& mr = fx.addComponent<MeshRenderer>();
    mr.mesh = "burst";
    mr.material = "effect";
    mr.tint = {1, 0.3f, 0.2f, 1};
    fx.setActive(false);
    stepFrames(s.world, 1);
    const Picture before = shoot();
    fx.setActive(true);
    stepFrames(s.world, 6);
    const Picture during = shoot();
    ASSERT_EQ(before.rgb.size(), during.rgb.size());

    const auto [x, y] = pixelOf(before, fx.position());
    const auto changed = [&](int cx, int cy, int half) {
        int n = 0;
        for (int py = std::max(0, cy - half); py < std::min(before.h, cy + half); ++py)
            for (int px = std::max(0, cx - half); px < std::min(before.w, cx + half); ++px) {
                const Rgb a = before.at(px, py), b = during.at(px, py);
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++n;
            }
        return n;
    };
    EXPECT_GT(changed(x, y, 50), 300);
    // Only there: the far corner of the ground is as it was.
    EXPECT_EQ(changed(20, before.h - 20, 15), 0);

    // Once the effect is gone, so are its particles.
    s.world.destroyImmediate(fx);
    stepFrames(s.world, 1);
    const Picture after = shoot();
    EXPECT_EQ(after.rgb, before.rgb);
}

TEST_F(SceneDrawTest, ARunnerCastsAShadowDarkerThanTheGround) {
    makeStage();
    runner({0, 0, 4}, {0.2f, 0.45f, 1, 1}, "Idle");
    stepFrames(s.world, 2);
    const Picture p = shoot();
    ASSERT_FALSE(p.rgb.empty());
    // Just in front of the feet (towards the camera, so the figure does not
    // hide it) and the same spot of ground well to the side.
    const auto [sx, sy] = pixelOf(p, {0, 0, 3.72f});
    const auto [gx, gy] = pixelOf(p, {3, 0, 3.72f});
    const Rgb shade = p.at(sx, sy), ground = p.at(gx, gy);
    EXPECT_LT(shade.luma() + 20, ground.luma()) << "shadow " << shade.luma() << " ground " << ground.luma();
    // A shadow darkens the grass; it does not paint it another colour.
    EXPECT_GT(shade.g, shade.r);
}

}  // namespace
}  // namespace throng::test
