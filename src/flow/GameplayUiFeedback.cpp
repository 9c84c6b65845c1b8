/*
 * Shows each pop-up but the win text by cloning a template, activating the copy and scheduling its
 * destruction, so overlapping calls each work on their own copy. The zone-cleared and praise
 * copies also get a routine that shrinks them first; the danger flash does not. A praise copy is
 * placed while still inactive: the world point becomes a viewport point, keptOnScreen moves it
 * inward, and the result becomes the copy's anchors.
 */
#include "flow/GameplayUiFeedback.h"

#include <algorithm>
#include <optional>

#include "platform/render/Camera.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"

using namespace throng;

void GameplayUiFeedback::onCreate() { instance(world()) = Ref<GameplayUiFeedback>(this); }

void GameplayUiFeedback::onGameWin() {
    if (winTxt) winTxt->setActive(true);
}

void GameplayUiFeedback::showClearZoneTXT() {
    Object* original = zoneClearText.get();
    if (!original) return;
    Object& copy = world().clone(*original, original->parent());
    copy.setActive(true);
    startRoutine(delalyedScaleDown(Ref<Object>(&copy)));
    world().destroy(copy, kPopUpLife);
}

namespace {

// The anchor point, moved in just far enough that the pop-up's box stays
// whole on its parent: a gate taken at the track's edge would otherwise cut
// the word off at the side of the screen.
Vec2 keptOnScreen(Vec2 point, const UiRect& rect) {
    const Object* parent = rect.object().parent();
    const Canvas* canvas = UiRect::canvasOf(rect.object());
    const std::optional<ScreenRect> area = parent ? UiRect::screenRectOf(*parent) : std::nullopt;
    if (!canvas || !area) return point;
    const float scale = canvas->scaleFactor();
    for (int axis = 0; axis < 2; ++axis) {
        // A parent with no extent on this axis would mean dividing by zero, so the point keeps its
        // value there.
        if (area->size[axis] <= 0) continue;
        // The box's size as a fraction of the parent. sizeDelta can stand for the whole size
        // because the caller sets both anchors to the same point.
        const float size = rect.sizeDelta[axis] * scale / area->size[axis];
        const float below = rect.pivot[axis] * size, above = size - below;
        // With size 0.4 and pivot 0.5, a point at 0.95 moves to 0.8. A box larger than the parent
        // would give clamp a lower bound above its upper one, so it is centred instead: size 1.2
        // gives 0.6 - 0.1 = 0.5.
        point[axis] = size >= 1.0f ? below + 0.5f * (1.0f - size) : std::clamp(point[axis], below, 1.0f - above);
    }
    return point;
}

}  // namespace

void GameplayUiFeedback::showComplimentText(Vec3 hitPoint) {
    const Object* holder = zoneClearText.get();
    const Camera* camera = Camera::main(world());
    // The random picks below index straight into both lists, so neither may be empty.
    if (complimentTexts.empty() || complimentStrings.empty() || !holder || !camera) return;
    World& w = world();
    Object* original =
        complimentTexts[static_cast<std::size_t>(w.random().range(0, static_cast<int>(complimentTexts.size())))].get();
    if (!original) return;
    Object& copy = w.clone(*original, holder->parent());
    const Vec3 at = camera->worldToViewportPoint(hitPoint);
    if (UiRect* rect = copy.getComponent<UiRect>()) {
        const Vec2 point = keptOnScreen(Vec2(at.x, at.y), *rect);
        rect->anchorMin = point;
        rect->anchorMax = point;
    }
    const std::string& word =
        complimentStrings[static_cast<std::size_t>(w.random().range(0, static_cast<int>(complimentStrings.size())))];
    if (UiText* label = copy.getComponent<UiText>()) label->text = word + "!";
    copy.setActive(true);
    startRoutine(delalyedScaleDown(Ref<Object>(&copy)));
    w.destroy(copy, kPopUpLife);
}

void GameplayUiFeedback::showDangerEffect() {
    Object* original = dangerEffect.get();
    if (!original) return;
    Object& copy = world().clone(*original, original->parent());
    copy.setActive(true);
    world().destroy(copy, kPopUpLife);
}

Routine GameplayUiFeedback::delalyedScaleDown(Ref<Object> objToAnimate) {
    co_await wait(kShrinkDelay);
    // The copy may have gone during the wait, so the reference is resolved only now. Starting at
    // 1.0 s and taking 0.4 s, the shrink ends before the copy is destroyed at 2.0 s.
    if (Object* o = objToAnimate.get()) Tweens::of(world()).scale(*o, 0.0f, kShrinkTime);
}
