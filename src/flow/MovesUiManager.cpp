#include "flow/MovesUiManager.h"

#include "flow/CoreLoopUi.h"
#include "flow/DangerEffect.h"

using namespace throng;

void MovesUiManager::onCreate() { instance(world()) = Ref<MovesUiManager>(this); }

void MovesUiManager::increaseTheMovesCount(std::int32_t amount) {
    availableMoves = amount;
    if (DangerEffect* danger = DangerEffect::instance(world()).get()) danger->stopTheEffect();
}

void MovesUiManager::decreaseTheMoves() {
    if (availableMoves >= 1) --availableMoves;
    // Each call at no moves starts its own wait; the screens report the loss
    // once however many end.
    if (availableMoves <= 0) startRoutine(gameOverWithDelay());
}

Routine MovesUiManager::gameOverWithDelay() {
    co_await wait(kGraceTime);
    if (availableMoves > 0) co_return;
    if (CoreLoopUi* screens = CoreLoopUi::instance(world()).get()) screens->onLoosingGame();
}
