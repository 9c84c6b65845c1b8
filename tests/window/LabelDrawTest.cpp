// The world's labels as the window draws them: over the whole demo no two
// labels of a frame sit on one another or under the interface, none the
// camera sees is dropped, the step labels stand clear of the tower, and a
// label reads the right way round whichever way it and the camera face.
// Skips where no GL context can be made.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "app/Session.h"
#include "crowd/FormationManager.h"
#include "level_objects/EndingStair.h"
#include "platform/input/InputTrace.h"
#include "platform/render/Camera.h"
#include "platform/render/TextLabel.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "run/PlayerMovement.h"
#include "support/Frames.h"
#include "support/TempDir.h"
#include "window/WindowSupport.h"

namespace throng::test {
namespace {

std::string describe(const PlacedLabel& l) {
    return "'" + l.text + "' at (" + std::to_string(l.rect.min.x) + ", " + std::to_string(l.rect.min.y) + ") size (" +
           std::to_string(l.rect.size.x) + ", " + std::to_string(l.rect.size.y) + ")";
}

// Runs a check in the draw stage, after the renderer (systems draw in the
// order they were added): before the frame's end destroys or loads anything.
class AfterDraw : public FrameSystem {
public:
    explicit AfterDraw(std::function<void()> fn) : fn_(std::move(fn)) {}
    void draw() override { fn_(); }

private:
    std::function<void()> fn_;
};

class LabelDrawTest : public ::testing::Test {
protected:
    // A small window is enough: the layout is in the input's screen pixels,
    // which the view is scaled onto.
    // False where no GL context can be made.
    bool open(Vec2 screen) {
        window = GlWindow::open("Throng label test", 216, 384, error);
        if (!window) return false;
        s.openFacilities(dir.path());
        s.world.input().setScreenSize(screen);
        auto owned = std::make_unique<GlRenderer>(s.world);
        renderer = owned.get();
        renderer->setViewport(window->width(), window->height());
        s.world.addSystem(std::move(owned));
        return true;
    }

    Camera* liveCamera() {
        for (Scene* scene : s.world.scenes())
            for (Object* root : scene->roots)
                if (auto* c = root->getComponentInChildren<Camera>()) return c;
        return nullptr;
    }

    void eachLiveLabel(const std::function<void(const TextLabel&)>& fn) {
        const std::function<void(Object&)> walk = [&](Object& o) {
            if (!o.activeInHierarchy() || o.getComponent<Canvas>()) return;
            if (auto* l = o.getComponent<TextLabel>(); l && l->enabled() && !l->text.empty()) fn(*l);
            for (Object* c : o.children()) walk(*c);
        };
        for (Scene* scene : s.world.scenes())
            for (Object* root : scene->roots) walk(*root);
    }

    // What the interface draws that a label must keep off: its live images,
    // unless one covers the screen (a panel the world is only a backdrop to).
    std::vector<ScreenRect> interfaceImages() {
        std::vector<ScreenRect> out;
        const Vec2 screen = s.world.input().screenSize();
        bool backdrop = false;
        const std::function<void(const Object&)> walk = [&](const Object& o) {
            if (!o.activeInHierarchy()) return;
            if (const auto* img = o.getComponent<UiImage>(); img && img->isLive() && img->color.a >= 0.05f)
                if (const auto r = UiRect::screenRectOf(o)) {
                    if (r->size.x * r->size.y >= 0.9f * screen.x * screen.y) backdrop = true;
                    out.push_back(*r);
                }
            for (const Object* c : o.children()) walk(*c);
        };
        if (UiSystem* ui = s.world.system<UiSystem>())
            for (Canvas* c : ui->canvasesInDrawOrder()) walk(c->object());
        if (backdrop) out.clear();
        return out;
    }

    ScopedEnv driver{"SDL_VIDEODRIVER", "offscreen"};
    std::string error;
    std::unique_ptr<GlWindow> window;
    TempDir dir;
    app::Session s{THRONG_TEST_ASSETS};
    GlRenderer* renderer = nullptr;
};

// The demo's session, recorded on a portrait phone, and the same played in
// a landscape window.
class LabelDemoTest : public LabelDrawTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(LabelDemoTest, NoLabelSitsOnAnotherOrUnderTheInterfaceAndNoneIsDropped) {
    const Vec2 size(static_cast<float>(GetParam().first), static_cast<float>(GetParam().second));
    if (!open(size)) GTEST_SKIP() << "no offscreen GL 3.3 context here: " << error;
    ScriptedInput input(readTraceFile(std::string(THRONG_TEST_ASSETS) + "/traces/first-win.json"));
    input.setClickResolver(UiSystem::clickResolver(s.world));
    s.world.setInputSource(&input);
    s.load("0");
    const ScreenRect screen{Vec2(0), size};

    int framesWithLabels = 0, stairFrames = 0;
    std::set<std::string> texts;
    const auto check = [&] {
        Camera* cam = liveCamera();
        if (!cam) return;
        const std::vector<PlacedLabel>& drawn = renderer->labelsDrawn();
        const std::string when = "at " + std::to_string(s.world.time()) + " s: ";
        if (!drawn.empty()) ++framesWithLabels;

        for (std::size_t i = 0; i < drawn.size(); ++i) {
            texts.insert(drawn[i].text);
            for (std::size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE(overlaps(drawn[i].rect, drawn[j].rect))
                    << when << describe(drawn[i]) << " on " << describe(drawn[j]);
            for (const ScreenRect& ui : interfaceImages())
                EXPECT_FALSE(overlaps(drawn[i].rect, ui)) << when << describe(drawn[i]) << " under the interface";
        }

        // Every label the camera sees is drawn.
        std::set<const void*> drawnSources;
        for (const PlacedLabel& l : drawn) drawnSources.insert(l.source);
        eachLiveLabel([&](const TextLabel& l) {
            const Vec3 v = cam->worldToViewportPoint(l.object().position());
            if (v.z <= cam->nearClip || v.z > cam->farClip || !screen.contains(Vec2(v.x, v.y) * size)) return;
            EXPECT_TRUE(drawnSources.count(&l))
                << when << "'" << l.text << "' of " << l.object().name() << " is not drawn";
        });

        // On the stairs the steps' numbers stand off the tower.
        PlayerMovement* leader = PlayerMovement::instance(s.world).get();
        if (!leader || !leader->reachedEndingLine()) return;
        Object* crowd = s.world.find("Track/Follower/Leader/PlayerCrowd");
        ASSERT_NE(crowd, nullptr);
        auto* manager = crowd->getComponent<FormationManager>();
        ASSERT_NE(manager, nullptr);
        // Once the crowd stands as a tower.
        if (!manager->checkIfEndingHasFormed()) return;
        std::vector<Vec2> tower;
        for (Object* runner : crowd->children())
            for (float up : {0.3f, 0.8f}) {
                const Vec3 v = cam->worldToViewportPoint(runner->position() + Vec3(0, up, 0));
                if (v.z > 0) tower.push_back(Vec2(v.x, v.y) * size);
            }
        ++stairFrames;
        for (const PlacedLabel& l : drawn) {
            const auto* label = static_cast<const TextLabel*>(l.source);
            const Object* step = label->object().parent();
            if (!step || !step->getComponent<EndingStair>()) continue;
            for (Vec2 p : tower) EXPECT_FALSE(l.rect.contains(p)) << when << describe(l) << " covers the tower";
        }
    };
    s.world.addSystem(std::make_unique<AfterDraw>(check));
    for (int frame = 0; frame < 33 * 60 && !HasFailure(); ++frame) s.world.runFrame(kFrameDt);
    EXPECT_GT(framesWithLabels, 25 * 60);
    EXPECT_GT(stairFrames, 60);
    // A beaten opponent's empty crowd still reads "0"; the steps' numbers
    // were seen.
    EXPECT_TRUE(texts.count("0"));
    EXPECT_TRUE(texts.count("X5"));
}

INSTANTIATE_TEST_SUITE_P(OverTheDemo, LabelDemoTest, ::testing::Values(std::pair{1080, 1920}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             return info.param.first < info.param.second ? "Portrait" : "Landscape";
                         });

// How an "L" lies in the picture: most of its ink on its stroke's side and
// along its foot when it reads the right way round.
struct Ink {
    int left = 0, right = 0, top = 0, bottom = 0;
};

Ink inkOf(const Image& img, const ScreenRect& box) {
    // The label is white; nothing else in the stage is.
    const auto white = [](Rgb p) { return p.r > 215 && p.g > 215 && p.b > 215; };
    int x0 = img.width, x1 = -1, y0 = img.height, y1 = -1;
    for (int y = static_cast<int>(box.min.y); y < static_cast<int>(box.max().y); ++y)
        for (int x = static_cast<int>(box.min.x); x < static_cast<int>(box.max().x); ++x)
            if (img.inside(x, y) && white(img.at(x, y))) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    Ink ink;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (!white(img.at(x, y))) continue;
            (2 * x < x0 + x1 ? ink.left : ink.right)++;
            (2 * y < y0 + y1 ? ink.bottom : ink.top)++;
        }
    return ink;
}

TEST_F(LabelDrawTest, ALabelReadsTheRightWayRoundWhicheverWayItAndTheCameraFace) {
    if (!open({216, 384})) GTEST_SKIP() << "no offscreen GL 3.3 context here: " << error;
    const struct {
        const char* what;
        Vec3 camera, cameraEuler;
        Vec3 labelEuler;
    } cases[] = {
        {"upright, seen from the front", {0, 1, -4}, {0, 0, 0}, {0, 0, 0}},
        {"upright and turned away (an opponent's count)", {0, 1, -4}, {0, 0, 0}, {0, 180, 0}},
        {"upright, the camera turned round", {0, 1, 6}, {0, 180, 0}, {0, 0, 0}},
        {"lying on a step, seen from below the stairs", {0, 4, -3}, {30, 0, 0}, {90, 0, 0}},
        {"lying on a step, the camera turned round at the podium", {0, 4, 5}, {30, 180, 0}, {90, 0, 0}},
    };
    for (const auto& c : cases) {
        World& w = s.world;
        w.createScene(c.what);
        Object& cam = w.createObject("Camera");
        cam.setLocalPosition(c.camera);
        cam.setLocalEulerAngles(c.cameraEuler);
        cam.addComponent<Camera>();
        Object& label = w.createObject("Label");
        label.setLocalPosition({0, 1, 1});
        label.setLocalEulerAngles(c.labelEuler);
        TextLabel& text = label.addComponent<TextLabel>();
        text.text = "L";
        text.size = 1.2f;
        stepFrames(w, 1);
        ASSERT_EQ(renderer->labelsDrawn().size(), 1u) << c.what;
        // The rectangle in the window's pixels: the screen is the window.
        const auto img = readFrame(*window, error);
        ASSERT_TRUE(img) << error;
        const Ink ink = inkOf(*img, renderer->labelsDrawn().front().rect);
        EXPECT_GT(ink.left, ink.right * 3 / 2) << c.what << ": the stroke is on the right, the L is mirrored";
        EXPECT_GT(ink.bottom, ink.top * 3 / 2) << c.what << ": the foot is at the top, the L is upside down";
        w.unloadAll();
    }
}

}  // namespace
}  // namespace throng::test
