/*
 * Flies one diamond to its target and pays it out: the routine started on enabling raises canMove
 * after the delay, and onFrame moves the object only once that is set, but tests for landing from
 * the first frame.
 */
#include "flow/CoinMovingUi.h"

#include "flow/HapticManager.h"
#include "flow/LevelingSystem.h"
#include "platform/core/World.h"

using namespace throng;

void CoinMovingUi::onEnable() { startRoutine(delayToMove()); }

Routine CoinMovingUi::delayToMove() {
    co_await wait(delay);
    canMove = true;
}

void CoinMovingUi::onFrame() {
    if (!toTransform) return;
    Object& self = object();
    const Vec3 target = toTransform->position();
    if (canMove) self.setPosition(vec::moveTowards(self.position(), target, speed * world().deltaTime()));
    if (vec::distance(self.position(), target) > kLandingDistance || isDead) return;
    // Set before the payout, so a further frame on this object cannot count the same diamond
    // twice.
    isDead = true;
    // Each landing reads the total afresh, so several landing in one frame
    // each count once.
    LevelingSystem::addToSaved(world(), LevelingSystem::kDiamonds, 1);
    if (HapticManager* haptics = HapticManager::instance(world()).get()) haptics->playTheLightHaptics();
    world().destroy(self);
}
