/*
 * Fills a warning image over a given time, with canFill as the running flag: startingTheEffect
 * raises it, onFrame adds to the fill while it is up, and stopTheEffect lowers it. The image is
 * looked up once, in onStart, and every use allows for there being none.
 */
#include "flow/DangerEffect.h"

using namespace throng;

void DangerEffect::onCreate() { instance(world()) = Ref<DangerEffect>(this); }

void DangerEffect::onStart() {
    myImage = Ref<UiImage>(object().getComponent<UiImage>());
    if (UiImage* image = myImage.get()) image->setEnabled(false);
}

// Each frame adds its share of the duration: with 4 s and a frame of 0.02 s that is 0.005, so 200
// frames fill the image.
void DangerEffect::onFrame() {
    if (!canFill) return;
    // The image keeps its fill in [0, 1], so an overshoot (or a duration of
    // 0) reads as full.
    if (UiImage* image = myImage.get())
        image->setFillAmount(image->fillAmount() + (1.0f / timeToFill) * world().deltaTime());
}

void DangerEffect::startingTheEffect(float duration) {
    if (canFill) return;
    timeToFill = duration;
    if (UiImage* image = myImage.get()) {
        // Stopping leaves the old fill in place, so each start clears it before the image shows.
        image->setFillAmount(0.0f);
        image->setEnabled(true);
    }
    canFill = true;
    if (textOutOFMoves) textOutOFMoves->setActive(true);
}

void DangerEffect::stopTheEffect() {
    if (!canFill) return;
    canFill = false;
    if (UiImage* image = myImage.get()) image->setEnabled(false);
    if (textOutOFMoves) textOutOFMoves->setActive(false);
}
