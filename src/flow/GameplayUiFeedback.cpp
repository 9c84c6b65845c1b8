#include "flow/GameplayUiFeedback.h"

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

void GameplayUiFeedback::showComplimentText(Vec3 hitPoint) {
    const Object* holder = zoneClearText.get();
    const Camera* camera = Camera::main(world());
    if (complimentTexts.empty() || complimentStrings.empty() || !holder || !camera) return;
    World& w = world();
    Object* original =
        complimentTexts[static_cast<std::size_t>(w.random().range(0, static_cast<int>(complimentTexts.size())))].get();
    if (!original) return;
    Object& copy = w.clone(*original, holder->parent());
    const Vec3 at = camera->worldToViewportPoint(hitPoint);
    if (UiRect* rect = copy.getComponent<UiRect>()) {
        rect->anchorMin = Vec2(at.x, at.y);
        rect->anchorMax = Vec2(at.x, at.y);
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
    if (Object* o = objToAnimate.get()) Tweens::of(world()).scale(*o, 0.0f, kShrinkTime);
}
