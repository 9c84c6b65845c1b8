#include "level_objects/MultiplayerPortal.h"

#include <string>

#include "crowd/FormationManager.h"
#include "level_objects/ContactRoles.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Effects.h"

using namespace throng;

namespace {
constexpr double kFxLifetime = 2.0;
constexpr float kFadedAlpha = 0.25f;
}  // namespace

void MultiplayerPortal::onStart() { chechForNegativeAndPositive(); }

void MultiplayerPortal::onDrawGizmos(Gizmos&) {
    if (!world().app().isPlaying) chechForNegativeAndPositive();
}

void MultiplayerPortal::chechForNegativeAndPositive() {
    // The sign shown is the gate's kind, whatever the number holds.
    const std::string number = std::to_string(value);
    if (isNegative) {
        if (text) {
            text->text = "-" + number;
            text->color = negtaiveTextColor;
        }
        if (circularsprite) circularsprite->color = negativeColor;
    } else {
        if (text) {
            text->text = "+" + number;
            text->color = positiveTextColor;
        }
        if (circularsprite) circularsprite->color = positiveColor;
    }
}

void MultiplayerPortal::onTriggerEnter(Collider& other) {
    // Only a crowd root counts; a single runner or a prop passing through
    // leaves the gate as it was.
    FormationManager* crowd = contact::roleOf<FormationManager>(other);
    if (!crowd || hasCollected) return;
    // A crowd still adding an earlier gain is ignored; the gate stays
    // available and acts if the crowd enters it again later.
    if (crowd->checkIfExpanding()) return;

    hasCollected = true;
    if (objTohide) objTohide->setActive(false);
    if (isNegative) {
        if (negativeFx) playEffect(*negativeFx, kFxLifetime);
        crowd->destroyXNumberOfCrowd(value);
    } else {
        if (positiveFx) playEffect(*positiveFx, kFxLifetime);
        crowd->spawnXNumberOfCrowd(value);
    }
    if (!singlePortal && otherPortal) otherPortal->fadeThePortal();
}

void MultiplayerPortal::fadeThePortal() {
    if (!text) return;
    Color faded = text->color;
    faded.a = kFadedAlpha;
    text->color = faded;
    // The panel takes the label's hue, not a colour of its own.
    if (circularsprite) circularsprite->color = faded;
}
