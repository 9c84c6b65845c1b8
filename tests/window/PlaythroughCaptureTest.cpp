// A whole first level played by the demo's recorded session (the trace the
// headless session tests replay too) and looked at, at the moments a player
// sees: the start panel, the crowd on the track at a gate, the tower on the
// stairs, the win panel. The checks are on what must be where: colours that
// allow for shading, projected from the scene's own objects, not golden
// images. The frames run headless; only the moments are drawn, so the run
// takes seconds even on a software renderer.

#include <gtest/gtest.h>

#include <functional>

#include "app/Session.h"
#include "crowd/FormationManager.h"
#include "level_objects/MultiplayerPortal.h"
#include "platform/input/InputTrace.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "run/PlayerMovement.h"
#include "support/TempDir.h"
#include "window/WindowSupport.h"

namespace throng::test {
namespace {

class PlaythroughCapture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // The trace was recorded on a 1080x1920 screen and the swerve follows
        // pixels moved, so the window has that size too.
        window_ = GlWindow::open("Throng test", 1080, 1920, error);
        if (!window_) GTEST_SKIP() << "no offscreen GL 3.3 context here: " << error;
        session_ = std::make_unique<app::Session>(THRONG_TEST_ASSETS);
        session_->openFacilities(dir_.path());
        world().input().setScreenSize(
            Vec2(static_cast<float>(window_->width()), static_cast<float>(window_->height())));
        renderer_ = std::make_unique<GlRenderer>(world());
        renderer_->setViewport(window_->width(), window_->height());
        input_ =
            std::make_unique<ScriptedInput>(readTraceFile(std::string(THRONG_TEST_ASSETS) + "/traces/first-win.json"));
        input_->setClickResolver(UiSystem::clickResolver(world()));
        world().setInputSource(input_.get());
        session_->load("0");
    }

    World& world() { return session_->world; }

    void runUntil(double t) {
        while (world().time() + 1e-9 < t) world().runFrame(1.0 / 60.0);
    }

    // THRONG_CAPTURE_DIR keeps each moment as a PNG there, to look at.
    Image draw(const char* moment) {
        renderer_->draw();
        std::string error;
        if (const char* keep = std::getenv("THRONG_CAPTURE_DIR")) {
            EXPECT_TRUE(window_->writeScreenshot(std::string(keep) + "/" + moment + ".png", error)) << error;
        }
        auto img = readFrame(*window_, error);
        EXPECT_TRUE(img) << error;
        return img ? *img : Image{};
    }

    Camera& camera() {
        for (Scene* s : world().scenes())
            for (Object* root : s->roots)
                if (auto* c = root->getComponentInChildren<Camera>()) return *c;
        throw std::runtime_error("no camera");
    }

    // Where a world point lands on the screen, in pixels from the bottom-left;
    // none when it is behind the camera.
    std::optional<Vec2> project(Vec3 p) {
        const Vec3 v = camera().worldToViewportPoint(p);
        if (v.z <= 0) return std::nullopt;
        return Vec2(v.x * static_cast<float>(window_->width()), v.y * static_cast<float>(window_->height()));
    }

    // The crowd's colour near the leader: the leader's own runner's tint.
    void expectCrowdAroundLeader(const Image& img, const char* when) {
        PlayerMovement* leader = PlayerMovement::instance(world()).get();
        ASSERT_NE(leader, nullptr) << when;
        auto* mr = leader->object().getComponentInChildren<MeshRenderer>();
        ASSERT_NE(mr, nullptr) << when;
        const auto at = project(leader->object().position() + Vec3(0, 0.6f, 0));
        ASSERT_TRUE(at) << when;
        const double share = img.share(*at, 60, [&](Rgb p) { return sameHue(p, mr->tint, 0.97f); });
        EXPECT_GT(share, 0.08) << when << ": the crowd's colour is missing around the leader at (" << at->x << ", "
                               << at->y << ")";
    }

    TempDir dir_;
    std::unique_ptr<GlWindow> window_;
    std::unique_ptr<app::Session> session_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<ScriptedInput> input_;
    ScopedEnv driver_{"SDL_VIDEODRIVER", "offscreen"};
};

TEST_F(PlaythroughCapture, LevelOneFromTheStartPanelToTheWinPanel) {
    // Before the first press: the level's start panel invites a tap.
    runUntil(0.4);
    {
        Object* panel = world().find("Canvas/StartPanel");
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->activeInHierarchy());
        auto* text = panel->getComponentInChildren<UiText>();
        EXPECT_NE(text, nullptr) << "the start panel is interface text";
        const auto rect = text ? UiRect::screenRectOf(text->object()) : std::nullopt;
        EXPECT_TRUE(rect);
        const Image img = draw("start-panel");
        if (rect) {
            const double share = img.share(rect->centre(), static_cast<int>(std::min(rect->size.x, rect->size.y) / 2),
                                           [&](Rgb p) { return near(p, toRgb(text->color), 40); });
            EXPECT_GT(share, 0.03) << "no letters of '" << text->text << "' in its rectangle";
        }
    }

    // On the track: the crowd around the leader, and the nearest gate ahead
    // with its round panel and its number where the gate projects.
    runUntil(3.0);
    {
        const Image img = draw("on-the-track");
        expectCrowdAroundLeader(img, "on the track");
        MultiplayerPortal* gate = nullptr;
        float nearest = 1e9f;
        const Vec3 eye = camera().object().position();
        std::vector<MultiplayerPortal*> gates;
        const std::function<void(Object&)> walk = [&](Object& o) {
            if (auto* p = o.getComponent<MultiplayerPortal>()) gates.push_back(p);
            for (Object* c : o.children()) walk(*c);
        };
        for (Scene* s : world().scenes())
            for (Object* root : s->roots) walk(*root);
        for (MultiplayerPortal* p : gates) {
            auto* sprite = p->circularsprite.get();
            // A faded partner (alpha 0.25) is not the one to look for.
            if (!sprite || sprite->color.a < 0.5f || !p->object().activeInHierarchy()) continue;
            const auto at = project(sprite->object().position());
            const float d = glm::distance(eye, sprite->object().position());
            if (at && img.inside(static_cast<int>(at->x), static_cast<int>(at->y)) && d < nearest) {
                nearest = d;
                gate = p;
            }
        }
        ASSERT_NE(gate, nullptr) << "no gate in view three seconds in";
        SpriteRenderer& sprite = *gate->circularsprite;
        const Vec3 centre = sprite.object().position();
        const auto at = project(centre);
        const auto rim = project(centre + sprite.object().right() * (0.5f * sprite.size.x));
        ASSERT_TRUE(at && rim);
        const int radius = static_cast<int>(glm::distance(*at, *rim));
        ASSERT_GT(radius, 10) << "the gate's panel is too small on the screen to check";
        // The number covers the middle of the disc: its colour shows in the
        // ring around the number, inside the rim.
        const double panel = img.shareInRing(*at, 0.7f * static_cast<float>(radius), 0.9f * static_cast<float>(radius),
                                             [&](Rgb p) { return sameHue(p, sprite.color, 0.97f); });
        EXPECT_GT(panel, 0.5) << "the gate's panel colour is missing where it projects";
        ASSERT_NE(gate->text.get(), nullptr);
        const TextLabel& label = *gate->text;
        const double letters = img.share(*at, radius / 2, [&](Rgb p) { return near(p, toRgb(label.color), 50); });
        EXPECT_GT(letters, 0.04) << "the gate's number '" << label.text << "' is not drawn on its panel";
    }

    // Past the ending line the crowd stacks and climbs the stairs.
    while (world().time() < 29.0 &&
           !(PlayerMovement::instance(world()) && PlayerMovement::instance(world())->reachedEndingLine()))
        world().runFrame(1.0 / 60.0);
    ASSERT_TRUE(PlayerMovement::instance(world()) && PlayerMovement::instance(world())->reachedEndingLine())
        << "the run never reached the line";
    runUntil(world().time() + 2.0);
    {
        const Image img = draw("on-the-stairs");
        EXPECT_GT(PlayerMovement::instance(world())->object().position().y, 1.0f) << "the tower is not climbing yet";
        expectCrowdAroundLeader(img, "on the stairs");
    }

    // The win panel over the scene, with its next button, as soon as it is
    // up (2 s after the win, before the demo taps the button).
    {
        Object* panel = world().find("Root/Canvas/WinPanel");
        ASSERT_NE(panel, nullptr);
        while (world().time() < 40.0 && !panel->activeInHierarchy()) world().runFrame(1.0 / 60.0);
        ASSERT_TRUE(panel->activeInHierarchy()) << "the win panel is not up by 40 s";
        auto* image = panel->getComponent<UiImage>();
        ASSERT_NE(image, nullptr);
        const auto rect = UiRect::screenRectOf(*panel);
        ASSERT_TRUE(rect);
        const Image img = draw("win-panel");
        // Near a corner, where the panel has no widgets of its own: the
        // panel's colour over whatever the scene was.
        const Rgb p = img.at(static_cast<int>(rect->min.x + 0.03f * rect->size.x),
                             static_cast<int>(rect->min.y + 0.03f * rect->size.y));
        const Color c = image->color;
        const auto within = [&](int v, float channel) {
            const float lo = 255.0f * channel * c.a, hi = lo + 255.0f * (1.0f - c.a);
            return v >= lo - 6 && v <= hi + 6;
        };
        EXPECT_TRUE(within(p.r, c.r) && within(p.g, c.g) && within(p.b, c.b))
            << "the panel's corner reads (" << p.r << ", " << p.g << ", " << p.b << ")";
        Object* next = world().find("Root/Canvas/WinPanel/NextButton");
        ASSERT_NE(next, nullptr);
        auto* face = next->getComponent<UiImage>();
        ASSERT_NE(face, nullptr);
        const auto button = UiRect::screenRectOf(*next);
        ASSERT_TRUE(button);
        const int half = static_cast<int>(std::min(button->size.x, button->size.y) / 2) - 2;
        EXPECT_GT(img.share(button->centre(), half, [&](Rgb q) { return sameHue(q, face->color, 0.97f); }), 0.4)
            << "the next button's face is not where it is laid out";
        auto* caption = next->getComponentInChildren<UiText>();
        ASSERT_NE(caption, nullptr);
        EXPECT_GT(img.share(button->centre(), half, [&](Rgb q) { return near(q, toRgb(caption->color), 40); }), 0.03)
            << "the next button's caption is not drawn";
    }
}

}  // namespace
}  // namespace throng::test
