#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/core/World.h"
#include "platform/ui/Canvas.h"

namespace throng::test {
namespace {

::testing::AssertionResult rectNear(const char* expr, const char*, const std::optional<ScreenRect>& r,
                                    const ScreenRect& want) {
    constexpr float kTolerance = 0.01f;  // a hundredth of a pixel
    if (!r) return ::testing::AssertionFailure() << expr << " has no screen rectangle";
    const Vec2 dMin = r->min - want.min, dSize = r->size - want.size;
    if (std::fabs(dMin.x) <= kTolerance && std::fabs(dMin.y) <= kTolerance && std::fabs(dSize.x) <= kTolerance &&
        std::fabs(dSize.y) <= kTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << expr << " is min (" << r->min.x << ", " << r->min.y << ") size ("
                                         << r->size.x << ", " << r->size.y << "), expected min (" << want.min.x << ", "
                                         << want.min.y << ") size (" << want.size.x << ", " << want.size.y << ")";
}
#define EXPECT_RECT_NEAR(r, want) EXPECT_PRED_FORMAT2(rectNear, r, want)

struct Layout {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    ScreenRect onReference;  // 1080x1920: one unit is one pixel
    ScreenRect onTallPhone;  // 1440x3200: scaled by width, 4/3 pixels per unit
};

// Worked out by hand from the anchors, not from the code.
const Layout kLayouts[] = {
    {"stretched with a margin",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {-100, -200},
     {{50, 100}, {980, 1720}},
     {{66.667f, 133.333f}, {1306.667f, 2933.333f}}},
    {"pinned to the top-right corner by its own corner",
     {1, 1},
     {1, 1},
     {1, 1},
     {-20, -30},
     {200, 100},
     {{860, 1790}, {200, 100}},
     {{1146.667f, 3026.667f}, {266.667f, 133.333f}}},
    {"pinned to the bottom middle",
     {0.5f, 0},
     {0.5f, 0},
     {0.5f, 0},
     {0, 50},
     {400, 120},
     {{340, 50}, {400, 120}},
     {{453.333f, 66.667f}, {533.333f, 160}}},
    {"a bar across the top",
     {0, 1},
     {1, 1},
     {0.5f, 1},
     {0, 0},
     {0, 150},
     {{0, 1770}, {1080, 150}},
     {{0, 3000}, {1440, 200}}},
    {"stretched over part of the screen, pivot at its corner",
     {0.25f, 0.25f},
     {0.75f, 0.5f},
     {0, 0},
     {10, 20},
     {0, 0},
     {{280, 500}, {540, 480}},
     {{373.333f, 826.667f}, {720, 800}}},
    {"centred, pivot off centre",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.25f, 0.75f},
     {0, 0},
     {200, 100},
     {{490, 885}, {200, 100}},
     {{653.333f, 1500}, {266.667f, 133.333f}}},
};

TEST(UiLayout, AnchorsAndPivotsPlaceWidgetsOnTheReferenceAndOnATallerScreen) {
    World world;
    world.input().setScreenSize({1080, 1920});
    Object& canvasObject = world.createObject("Canvas");
    Canvas& canvas = canvasObject.addComponent<Canvas>();
    canvas.scaleWithScreenSize = true;  // reference 1080x1920, keeping the width
    std::vector<const UiRect*> rects;
    for (const Layout& l : kLayouts) {
        UiRect& r = world.createObject(l.name, &canvasObject).addComponent<UiRect>();
        r.anchorMin = l.anchorMin;
        r.anchorMax = l.anchorMax;
        r.pivot = l.pivot;
        r.anchoredPosition = l.anchoredPosition;
        r.sizeDelta = l.sizeDelta;
        rects.push_back(&r);
    }
    for (std::size_t i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE(kLayouts[i].name);
        EXPECT_RECT_NEAR(rects[i]->screenRect(), kLayouts[i].onReference);
    }
    // The same layout once the screen changes, with nothing told.
    world.input().setScreenSize({1440, 3200});
    for (std::size_t i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE(kLayouts[i].name);
        EXPECT_RECT_NEAR(rects[i]->screenRect(), kLayouts[i].onTallPhone);
    }
}

TEST(UiLayout, ChildrenArePlacedInTheirParentsRectangle) {
    World world;
    world.input().setScreenSize({1080, 1920});
    Object& canvasObject = world.createObject("Canvas");
    canvasObject.addComponent<Canvas>();
    // A 600x400 panel whose lower-left corner is at (100, 200).
    Object& panel = world.createObject("Panel", &canvasObject);
    UiRect& p = panel.addComponent<UiRect>();
    p.anchorMin = p.anchorMax = p.pivot = {0, 0};
    p.anchoredPosition = {100, 200};
    p.sizeDelta = {600, 400};
    // A plain object in between takes its parent's rectangle.
    Object& group = world.createObject("Group", &panel);
    Object& inset = world.createObject("Inset", &group);
    UiRect& i = inset.addComponent<UiRect>();
    i.anchorMin = {0, 0};
    i.anchorMax = {1, 1};
    i.sizeDelta = {-20, -40};
    Object& badge = world.createObject("Badge", &inset);
    UiRect& b = badge.addComponent<UiRect>();
    b.anchorMin = b.anchorMax = b.pivot = {1, 1};
    b.sizeDelta = {50, 50};

    EXPECT_RECT_NEAR(UiRect::screenRectOf(group), (ScreenRect{{100, 200}, {600, 400}}));
    EXPECT_RECT_NEAR(UiRect::screenRectOf(inset), (ScreenRect{{110, 220}, {580, 360}}));
    EXPECT_RECT_NEAR(UiRect::screenRectOf(badge), (ScreenRect{{640, 530}, {50, 50}}));
    EXPECT_RECT_NEAR(UiRect::screenRectOf(canvasObject), (ScreenRect{{0, 0}, {1080, 1920}}));
    EXPECT_FALSE(UiRect::screenRectOf(world.createObject("Elsewhere")).has_value());
}

TEST(UiLayout, ScaleFactorFollowsWidthHeightOrBetween) {
    const struct {
        Vec2 screen;
        bool scaleWithScreenSize;
        float match;
        float scale;
        bool fit = false;
    } cases[] = {
        {{1080, 1920}, true, 0.0f, 1.0f},
        {{540, 1920}, true, 0.0f, 0.5f},
        {{540, 1920}, true, 1.0f, 1.0f},
        {{2160, 960}, true, 0.5f, 1.0f},  // twice as wide, half as tall: the blend keeps the size
        {{2160, 1920}, true, 0.5f, std::sqrt(2.0f)},
        {{1440, 3200}, true, 0.0f, 4.0f / 3.0f},
        {{540, 960}, false, 0.0f, 1.0f},  // pixels, whatever the screen
        // Fitting the whole layout: the smaller scale, whatever the match.
        {{1920, 1080}, true, 0.0f, 0.5625f, true},      // a landscape monitor: by the height
        {{1440, 3200}, true, 1.0f, 4.0f / 3.0f, true},  // a tall phone: by the width
    };
    World world;
    Canvas& canvas = world.createObject("Canvas").addComponent<Canvas>();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        world.input().setScreenSize(c.screen);
        canvas.scaleWithScreenSize = c.scaleWithScreenSize;
        canvas.matchWidthOrHeight = c.match;
        canvas.fitWholeLayout = c.fit;
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-5f);
    }
}

// Game code reads and moves widgets by their position in screen pixels (a
// flying diamond heading for the counter): each frame lays the positions
// out, and a position set since is kept by moving the widget's layout.
TEST(UiLayout, WidgetPositionsAreScreenPixelsAndAMoveByGameCodeIsKept) {
    World world;
    world.input().setScreenSize({2160, 3840});
    Object& canvasObject = world.createObject("Canvas");
    canvasObject.addComponent<Canvas>().scaleWithScreenSize = true;  // two pixels per unit
    Object& panel = world.createObject("Panel", &canvasObject);
    UiRect& p = panel.addComponent<UiRect>();
    p.anchorMin = p.anchorMax = p.pivot = {0, 0};
    p.anchoredPosition = {100, 200};
    p.sizeDelta = {600, 400};
    Object& badge = world.createObject("Badge", &panel);
    UiRect& b = badge.addComponent<UiRect>();
    b.sizeDelta = {50, 50};
    world.runFrame(1.0 / 60);
    EXPECT_EQ(panel.position(), Vec3(200, 400, 0));
    EXPECT_EQ(badge.position(), Vec3(800, 800, 0)) << "the panel's middle";

    badge.setPosition({1000, 900, 0});
    world.runFrame(1.0 / 60);
    EXPECT_EQ(b.anchoredPosition, Vec2(100, 50)) << "200 by 100 pixels are 100 by 50 units";
    EXPECT_RECT_NEAR(b.screenRect(), (ScreenRect{{950, 850}, {100, 100}}));
    EXPECT_EQ(badge.position(), Vec3(1000, 900, 0));

    // Moving the panel carries the badge; the badge's own layout stays.
    panel.setPosition({300, 400, 0});
    world.runFrame(1.0 / 60);
    EXPECT_EQ(p.anchoredPosition, Vec2(150, 200));
    EXPECT_EQ(b.anchoredPosition, Vec2(100, 50));
    EXPECT_EQ(badge.position(), Vec3(1100, 900, 0));
}

// A layout that has come to rest is not worked out again each frame, so each
// kind of change after it must still move the widgets: a rect's field set by
// code, the screen or the canvas scale, the hierarchy, a new widget, a
// transform above a widget, up to the canvas's own parents.
TEST(UiLayout, EveryChangeAfterTheLayoutHasSettledMovesTheWidgets) {
    struct Scene {
        World world;
        Object* root;
        Object* canvasObject;
        Canvas* canvas;
        Object* panel;
        UiRect* p;
        Object* badge;
        UiRect* b;
    };
    const struct Case {
        const char* name;
        void (*change)(Scene&);
        Vec3 panelAt, badgeAt;
    } cases[] = {
        {"nothing", [](Scene&) {}, {100, 200, 0}, {700, 600, 0}},
        {"the panel's anchoredPosition",
         [](Scene& s) {
             s.p->anchoredPosition = {150, 250};
         },
         {150, 250, 0},
         {750, 650, 0}},
        {"the panel's size",
         [](Scene& s) {
             s.p->sizeDelta = {300, 100};
         },
         {100, 200, 0},
         {400, 300, 0}},
        {"the badge's anchors",
         [](Scene& s) {
             s.b->anchorMin = s.b->anchorMax = {0, 0};
         },
         {100, 200, 0},
         {100, 200, 0}},
        {"the badge's upper anchor only",
         [](Scene& s) {
             s.b->anchorMax = {1, 2};
         },
         {100, 200, 0},
         {700, 1000, 0}},
        {"the panel's pivot",
         [](Scene& s) {
             s.p->pivot = {1, 1};
         },
         {100, 200, 0},
         {100, 200, 0}},
        {"the screen",
         [](Scene& s) {
             s.world.input().setScreenSize({2160, 3840});
         },
         {200, 400, 0},
         {1400, 1200, 0}},
        {"the canvas's reference",
         [](Scene& s) {
             s.canvas->referenceResolution = {540, 960};
         },
         {200, 400, 0},
         {1400, 1200, 0}},
        {"the badge moved to the canvas",
         [](Scene& s) { s.badge->setParent(s.canvasObject, false); },
         {100, 200, 0},
         {1080, 1920, 0}},
        {"the panel scaled",
         [](Scene& s) {
             s.panel->setLocalScale({2, 2, 1});
         },
         {100, 200, 0},
         {700, 600, 0}},
        {"the canvas moved",
         [](Scene& s) {
             s.canvasObject->setPosition({30, 40, 0});
         },
         {100, 200, 0},
         {700, 600, 0}},
        {"the object above the canvas moved",
         [](Scene& s) {
             s.root->setLocalPosition({-30, 40, 0});
         },
         {100, 200, 0},
         {700, 600, 0}},
        {"the badge's rect taken off", [](Scene& s) { s.badge->removeComponent(*s.b); }, {100, 200, 0}, {700, 600, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.world.input().setScreenSize({1080, 1920});
        s.root = &s.world.createObject("Root");
        s.canvasObject = &s.world.createObject("Canvas", s.root);
        s.canvas = &s.canvasObject->addComponent<Canvas>();
        s.canvas->scaleWithScreenSize = true;  // reference 1080x1920: one pixel per unit here
        s.panel = &s.world.createObject("Panel", s.canvasObject);
        s.p = &s.panel->addComponent<UiRect>();
        s.p->anchorMin = s.p->anchorMax = s.p->pivot = {0, 0};
        s.p->anchoredPosition = {100, 200};
        s.p->sizeDelta = {600, 400};
        s.badge = &s.world.createObject("Badge", s.panel);
        s.b = &s.badge->addComponent<UiRect>();
        s.b->anchorMin = s.b->anchorMax = s.b->pivot = {1, 1};
        s.b->sizeDelta = {50, 50};
        for (int i = 0; i < 3; ++i) s.world.runFrame(1.0 / 60);
        ASSERT_EQ(s.badge->position(), Vec3(700, 600, 0)) << "the panel's top-right corner";

        c.change(s);
        s.world.runFrame(1.0 / 60);
        EXPECT_EQ(s.panel->position(), c.panelAt);
        EXPECT_EQ(s.badge->position(), c.badgeAt);
        // A widget added after the rest is laid out in its first frame.
        Object& extra = s.world.createObject("Extra", s.panel);
        UiRect& e = extra.addComponent<UiRect>();
        e.anchorMin = e.anchorMax = e.pivot = {0, 0};
        e.sizeDelta = {10, 10};
        s.world.runFrame(1.0 / 60);
        EXPECT_EQ(extra.position(), Vec3(UiRect::screenRectOf(*s.panel)->min, 0));
    }
}

}  // namespace
}  // namespace throng::test
