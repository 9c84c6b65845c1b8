/*
 * Turns anchors, pivots and canvas units into pixel rectangles. A rectangle is found by climbing
 * from an object to its nearest canvas, then placing each widget inside its parent's rectangle on
 * the way back down, with one scale for the whole chain. Enabling and disabling a canvas keeps the
 * UiSystem's list in step.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace throng {

float Canvas::scaleFactor() const {
    if (!scaleWithScreenSize) return 1.0f;
    const Vec2 screen = world().input().screenSize();
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes,
    // before the division and the logarithm.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1.0f;
    // In log space, so a screen twice as wide and half as tall at 0.5 keeps
    // the layout's size instead of growing it by a quarter.
    const float byWidth = std::log2(screen.x / referenceResolution.x);
    const float byHeight = std::log2(screen.y / referenceResolution.y);
    if (fitWholeLayout) return std::exp2(std::min(byWidth, byHeight));
    return std::exp2(vec::lerp(byWidth, byHeight, matchWidthOrHeight));
}

ScreenRect Canvas::screenRect() const { return ScreenRect{Vec2(0.0f), world().input().screenSize()}; }

void Canvas::onEnable() { UiSystem::of(world()).addCanvas(*this); }
void Canvas::onDisable() { UiSystem::of(world()).removeCanvas(*this); }

ScreenRect UiRect::place(const ScreenRect& parent, float scale) const {
    const Vec2 cornerMin = parent.min + anchorMin * parent.size;
    const Vec2 cornerMax = parent.min + anchorMax * parent.size;
    const Vec2 size = (cornerMax - cornerMin) + sizeDelta * scale;
    const Vec2 pivotAt = cornerMin + (cornerMax - cornerMin) * pivot + anchoredPosition * scale;
    // With a point anchor at 540, pivot 0.5, sizeDelta 100 and scale 2, the size is 200 and the
    // left edge 440.
    return ScreenRect{pivotAt - pivot * size, size};
}

Canvas* UiRect::canvasOf(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
        if (Canvas* c = p->getComponent<Canvas>()) return c;
    return nullptr;
}

namespace {
ScreenRect rectBelow(const Object& o, const Canvas& canvas, float scale) {
    if (&o == &canvas.object()) return canvas.screenRect();
    // Relies on the canvas being at or above the object, so parent() is not null before the canvas
    // ends the recursion.
    const ScreenRect parent = rectBelow(*o.parent(), canvas, scale);
    const UiRect* r = o.getComponent<UiRect>();
    return r ? r->place(parent, scale) : parent;
}
}  // namespace

std::optional<ScreenRect> UiRect::screenRectOf(const Object& o) {
    const Canvas* canvas = canvasOf(o);
    if (!canvas) return std::nullopt;
    return rectBelow(o, *canvas, canvas->scaleFactor());
}

}  // namespace throng
