#include "level_objects/DiamondGem.h"

#include "flow/HapticManager.h"
#include "level_objects/ContactRoles.h"
#include "level_objects/DiamondsInLevelManager.h"
#include "level_objects/FameCurrency.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Effects.h"
#include "run/PlayerMovement.h"

using namespace throng;

namespace {
constexpr double kBurstLifetime = 3.0;
}  // namespace

void DiamondGem::onTriggerEnter(Collider& other) {
    // The leader and several runners may touch it in the same physics step;
    // the first sets hasCollected before the next is handled.
    if (hasCollected) return;
    if (contact::roleOf<PlayerMovement>(other)) {
        collectGem();
        return;
    }
    // Opponents' runners pass through.
    if (const FameCurrency* runner = contact::roleOf<FameCurrency>(other); runner && runner->checkIfPlayer())
        collectGem();
}

void DiamondGem::collectGem() {
    hasCollected = true;
    // Out of the diamond first, so the burst stays where the diamond was.
    if (explodeFx) explodeFx->setParent(nullptr, true);
    if (DiamondsInLevelManager* diamonds = DiamondsInLevelManager::instance(world()).get())
        diamonds->increaseTheDiamondCount();
    if (HapticManager* haptics = HapticManager::instance(world()).get()) haptics->playTheSoftHaptics();
    if (explodeFx) playEffect(*explodeFx, kBurstLifetime);
    world().destroy(object());
}
