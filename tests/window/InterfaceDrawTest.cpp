// The interface and the world's text as the window draws them: level 1 with
// the core scene, offscreen, read back from the screenshot. Each check looks
// at the pixels where a widget or a label must be, against the colour the
// scene gives it or against the same frame drawn without it. Skips where no
// GL context can be made.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/Session.h"
#include "flow/LevelProgressManager.h"
#include "platform/render/Camera.h"
#include "platform/render/TextLabel.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "support/Frames.h"
#include "support/TempDir.h"
#include "window/WindowSupport.h"

namespace throng::test {
namespace {

int distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

class InterfaceDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window_ = GlWindow::open("Throng interface test", 360, 640, error);
        if (!window_) GTEST_SKIP() << "no offscreen GL 3.3 context here: " << error;
        session_ = std::make_unique<app::Session>(THRONG_TEST_ASSETS);
        session_->openFacilities(dir_.path());
        World& w = world();
        w.input().setScreenSize(Vec2(static_cast<float>(window_->width()), static_cast<float>(window_->height())));
        auto owned = std::make_unique<GlRenderer>(w);
        renderer_ = owned.get();
        renderer_->setViewport(window_->width(), window_->height());
        w.addSystem(std::move(owned));
        // Level 1 hands over to the core scene, which loads it again and
        // hides its loading screen; no tap, so the start screen stays.
        session_->load("1");
        stepFrames(w, 30);
        ASSERT_NE(w.find("Root/Canvas/Hud"), nullptr);
        ASSERT_FALSE(w.find("Root/Canvas/Loading")->activeSelf());
    }

    void TearDown() override {
        session_.reset();
        window_.reset();
    }

    World& world() { return session_->world; }
    Object& find(const std::string& path) {
        Object* o = world().find(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    ScreenRect rectOf(const std::string& path) { return *UiRect::screenRectOf(find(path)); }

    // Draws one more frame and reads it back.
    Image shot() {
        stepFrames(world(), 1);
        std::string error;
        auto img = readFrame(*window_, error);
        if (!img) throw std::runtime_error(error);
        return *img;
    }

    Camera& camera() {
        for (Scene* scene : world().scenes())
            for (Object* root : scene->roots)
                if (Camera* c = root->getComponentInChildren<Camera>()) return *c;
        throw std::runtime_error("no camera");
    }

    ScopedEnv driver_{"SDL_VIDEODRIVER", "offscreen"};
    TempDir dir_;
    std::unique_ptr<GlWindow> window_;
    std::unique_ptr<app::Session> session_;
    GlRenderer* renderer_ = nullptr;
};

TEST_F(InterfaceDrawTest, TheWinPanelDimsTheSceneAndItsButtonShowsItsColourAndItsLabel) {
    find("Root/Canvas/Hud").setActive(false);
    find("Canvas").setActive(false);  // the level's start screen
    const Image before = shot();
    find("Root/Canvas/WinPanel").setActive(true);
    const Image after = shot();

    // Outside the card the panel's see-through colour lies over the scene.
    const UiImage& dim = *find("Root/Canvas/WinPanel").getComponent<UiImage>();
    const float a = dim.color.a;
    for (Vec2 p : {Vec2(4, 4), Vec2(before.width - 5, 30), Vec2(8, before.height / 2)}) {
        const Rgb scene = before.at(p), seen = after.at(p);
        const Rgb expected{static_cast<int>(std::lround(scene.r * (1 - a) + 255 * dim.color.r * a)),
                           static_cast<int>(std::lround(scene.g * (1 - a) + 255 * dim.color.g * a)),
                           static_cast<int>(std::lround(scene.b * (1 - a) + 255 * dim.color.b * a))};
        EXPECT_LE(distance(seen, expected), 9) << "at " << p.x << ", " << p.y;
    }

    // The button's own colour beside its label, and light letters on it.
    const ScreenRect button = rectOf("Root/Canvas/WinPanel/NextButton");
    const Rgb green = toRgb(find("Root/Canvas/WinPanel/NextButton").getComponent<UiImage>()->color);
    EXPECT_LE(distance(after.at(button.min + Vec2(0.06f, 0.5f) * button.size), green), 6);
    EXPECT_LE(distance(after.at(button.min + Vec2(0.94f, 0.85f) * button.size), green), 6);
    const ScreenRect label = rectOf("Root/Canvas/WinPanel/NextButton/Label");
    int light = 0, total = 0;
    for (int y = static_cast<int>(label.min.y); y < static_cast<int>(label.max().y); ++y)
        for (int x = static_cast<int>(button.min.x); x < static_cast<int>(button.max().x); ++x, ++total) {
            const Rgb c = after.at(x, y);
            light += c.r > 225 && c.g > 225 && c.b > 225;
        }
    // "NEXT" covers a good part of its line, and not the whole button.
    EXPECT_GT(light, total / 20);
    EXPECT_LT(light, total / 2);
    // The letters sit in the middle of the button, none at its ends.
    int lightAtEnds = 0;
    for (int y = static_cast<int>(label.min.y); y < static_cast<int>(label.max().y); ++y)
        for (float f : {0.03f, 0.1f, 0.9f, 0.97f}) {
            const Rgb c = after.at(static_cast<int>(button.min.x + f * button.size.x), y);
            lightAtEnds += c.r > 225 && c.g > 225 && c.b > 225;
        }
    EXPECT_EQ(lightAtEnds, 0);
}

TEST_F(InterfaceDrawTest, TheProgressBarIsFilledToTheSlidersValue) {
    // The bar shows the value set here, not the run's (none yet).
    find("Root").getComponent<LevelProgressManager>()->setEnabled(false);
    auto& slider = *find("Root/Canvas/Hud/Progress").getComponent<UiSlider>();
    const Rgb gold = toRgb(find("Root/Canvas/Hud/Progress/Fill").getComponent<UiImage>()->color);
    const ScreenRect bar = rectOf("Root/Canvas/Hud/Progress");
    const auto filledTo = [&](float value) {
        slider.setValue(value);
        const Image p = shot();
        EXPECT_FLOAT_EQ(slider.value(), value);
        // The first tenth from the left that is not the fill's colour.
        for (int i = 1; i < 10; ++i)
            if (distance(p.at(bar.min + Vec2((static_cast<float>(i) + 0.5f) / 10.0f, 0.5f) * bar.size), gold) > 12)
                return i;
        return 10;
    };
    EXPECT_EQ(filledTo(0.3f), 3);
    EXPECT_EQ(filledTo(0.7f), 7);
    EXPECT_EQ(filledTo(1.0f), 10);
}

TEST_F(InterfaceDrawTest, AGateNumberIsDrawnWhereTheGateIsInOneCallWithItsAlpha) {
    find("Root/Canvas/Hud").setActive(false);
    find("Canvas").setActive(false);
    Object& gate = find("Level/GateStart/Label");
    TextLabel& label = *gate.getComponent<TextLabel>();
    ASSERT_FALSE(label.text.empty());
    const Vec3 v = camera().worldToViewportPoint(gate.position());
    ASSERT_GT(v.z, 0);
    const Image shown = shot();
    const int calls = renderer_->drawCalls();
    const std::string text = label.text;
    label.text.clear();
    const Image bare = shot();
    label.text = text;
    label.color.a = 0.25f;
    const Image faded = shot();

    // Within a box of the label's own height around where the gate
    // projects, the letters change the picture, a quarter as much faded;
    // almost nothing changes elsewhere (only what moves on its own).
    const int cx = static_cast<int>(v.x * static_cast<float>(shown.width));
    const int cy = static_cast<int>(v.y * static_cast<float>(shown.height));
    const int half = 24;
    const auto inBox = [&](int x, int y) { return std::abs(x - cx) <= 2 * half && std::abs(y - cy) <= half; };
    long changed = 0, changedFar = 0, shownDiff = 0, fadedDiff = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const bool differs = distance(shown.at(x, y), bare.at(x, y)) > 60;
            if (!inBox(x, y)) {
                changedFar += differs;
                continue;
            }
            changed += differs;
            shownDiff += distance(shown.at(x, y), bare.at(x, y));
            fadedDiff += distance(faded.at(x, y), bare.at(x, y));
        }
    EXPECT_GT(changed, (4 * half + 1) * (2 * half + 1) / 10);
    EXPECT_GT(changed, 10 * changedFar) << "the label's letters went elsewhere";
    EXPECT_LT(fadedDiff, shownDiff * 45 / 100);
    EXPECT_GT(fadedDiff, shownDiff * 10 / 100);

    // Fifty more labels are more letters in the same call.
    for (int i = 0; i < 50; ++i) {
        Object& o = world().createObject("ExtraLabel");
        o.setPosition(gate.position() + Vec3(0, 1.0f + 0.1f * static_cast<float>(i), 2));
        auto& extra = o.addComponent<TextLabel>();
        extra.text = "+" + std::to_string(i);
        extra.color = Color{1, 0.2f, 0.2f, 1};
    }
    label.color.a = 1;
    shot();
    EXPECT_EQ(renderer_->drawCalls(), calls);
}

}  // namespace
}  // namespace throng::test
