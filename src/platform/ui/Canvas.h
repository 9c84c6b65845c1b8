#pragma once
// The interface's layout: a Canvas covers the screen, and every UiRect below
// it places a rectangle inside its parent's, as common UI systems do.
//
// Screen rectangles are pixels with (0, 0) at the bottom-left, the frame of
// Input's pointer, so what the hit test and the window see is one rectangle.
// Layout reads only the UiRects: an object's 3D transform plays no part in
// where a widget is. An object under a canvas without a UiRect covers its
// parent's rectangle.

#include <optional>

#include "platform/scene/Table.h"

namespace throng {

struct ScreenRect {
    Vec2 min{0.0f};
    Vec2 size{0.0f};

    Vec2 max() const { return min + size; }
    Vec2 centre() const { return min + size * 0.5f; }
    // Half-open, so two rectangles that share an edge never both claim a
    // pixel; an empty or inverted rectangle contains nothing.
    bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y; }
};

class Canvas final : public Component {
    THRONG_COMPONENT(Canvas)
public:
    // Off: one canvas unit is one pixel. On: the layout is written for
    // `referenceResolution` and scaled to the screen, so a 1080-wide layout
    // fills a 720-wide phone too.
    bool scaleWithScreenSize = false;
    Vec2 referenceResolution{1080.0f, 1920.0f};
    // 0 scales with the screen's width (a portrait game keeps its width),
    // 1 with its height; between, a blend in log space.
    float matchWidthOrHeight = 0.0f;
    // Instead of the match: the smaller of the two scales, so the whole
    // layout stays on any screen (a portrait layout in a landscape window
    // keeps its buttons on the screen rather than growing past its edges).
    bool fitWholeLayout = false;
    // Canvases draw in this order, lowest first; ties in hierarchy order.
    int sortingOrder = 0;

    // Pixels per canvas unit on the current screen.
    float scaleFactor() const;
    // The whole screen.
    ScreenRect screenRect() const;

    static void describe(Table<Canvas>& t) {
        t.setting("scaleWithScreenSize", &Canvas::scaleWithScreenSize)
            .tooltip("Scale the layout from the reference resolution to the screen");
        t.setting("referenceResolution", &Canvas::referenceResolution).tooltip("The screen the layout is written for");
        t.setting("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .tooltip("0: keep the width, 1: keep the height")
            .range(0.0f, 1.0f);
        t.setting("fitWholeLayout", &Canvas::fitWholeLayout)
            .tooltip("Scale by the smaller of width and height, so the whole layout fits any screen");
        t.setting("sortingOrder", &Canvas::sortingOrder).tooltip("Higher canvases draw on top");
    }

protected:
    void onEnable() override;
    void onDisable() override;
};

class UiRect final : public Component {
    THRONG_COMPONENT(UiRect)
public:
    // Corners of the anchor box, as fractions of the parent rectangle: equal
    // corners pin the widget to a point, different ones stretch it.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    // The point of the widget (fractions of its own size) that
    // anchoredPosition places.
    Vec2 pivot{0.5f, 0.5f};
    // Canvas units from the anchor box's point under the pivot to the pivot.
    Vec2 anchoredPosition{0.0f};
    // Canvas units added to the anchor box's size.
    Vec2 sizeDelta{100.0f, 100.0f};

    // This rectangle inside `parent`, with `scale` pixels per canvas unit.
    ScreenRect place(const ScreenRect& parent, float scale) const;
    // Where it is on the screen now; none when no canvas is above it.
    std::optional<ScreenRect> screenRect() const { return screenRectOf(object()); }

    // The screen rectangle of any object at or under a canvas (a canvas
    // object covers the screen); none for an object under no canvas. It is
    // geometry only: a hidden widget still has its place.
    static std::optional<ScreenRect> screenRectOf(const Object& o);
    // The nearest canvas at or above `o`, enabled or not.
    static Canvas* canvasOf(const Object& o);

    static void describe(Table<UiRect>& t) {
        t.setting("anchorMin", &UiRect::anchorMin).tooltip("Lower-left anchor, fractions of the parent");
        t.setting("anchorMax", &UiRect::anchorMax).tooltip("Upper-right anchor, fractions of the parent");
        t.setting("pivot", &UiRect::pivot).tooltip("The point anchoredPosition places, fractions of the size");
        t.setting("anchoredPosition", &UiRect::anchoredPosition).tooltip("Canvas units from the anchors");
        t.setting("sizeDelta", &UiRect::sizeDelta).tooltip("Canvas units added to the anchor box");
        t.state("_laidOut", &UiRect::laidOut_);
        t.state("_laidOutAt", &UiRect::laidOutAt_);
    }

private:
    friend class UiSystem;
    // The object's local position as the last layout pass left it, so that a
    // move by game code since then can be told apart and kept.
    bool laidOut_ = false;
    Vec3 laidOutAt_{0.0f};
};

// Visits the objects a canvas draws, each with its screen rectangle, in the
// order they draw: pre-order, a parent under its children, so the last one
// under a point is the one on top. Inactive objects and canvases nested
// inside (drawn on their own) are left out with what lies under them.
template <class Visit>
void forEachPlaced(const Canvas& canvas, Visit&& visit) {
    const float scale = canvas.scaleFactor();
    auto walk = [&](auto& self, const Object& o, const ScreenRect& r) -> void {
        visit(o, r);
        for (const Object* child : o.children()) {
            if (!child->activeInHierarchy() || child->getComponent<Canvas>()) continue;
            const UiRect* rect = child->getComponent<UiRect>();
            self(self, *child, rect ? rect->place(r, scale) : r);
        }
    };
    walk(walk, canvas.object(), canvas.screenRect());
}

}  // namespace throng
