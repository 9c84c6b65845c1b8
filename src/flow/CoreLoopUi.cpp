#include "flow/CoreLoopUi.h"

#include "flow/DiamondRewardSystem.h"
#include "flow/HapticManager.h"
#include "flow/LevelingSystem.h"
#include "platform/analytics/Analytics.h"
#include "platform/scene/SceneManager.h"

using namespace throng;

namespace {
void softTap(World& world) {
    if (HapticManager* haptics = HapticManager::instance(world).get()) haptics->playTheSoftHaptics();
}
}  // namespace

void CoreLoopUi::onCreate() { instance(world()) = Ref<CoreLoopUi>(this); }

void CoreLoopUi::onWinningGame() {
    // The crowd and the podium may both report a win, and the crowd reports
    // it on several checks in a row.
    if (hasWon) return;
    hasWon = true;
    startRoutine(winSequence());
}

void CoreLoopUi::onLoosingGame() {
    if (hasLost) return;
    hasLost = true;
    startRoutine(looseSequence());
}

Routine CoreLoopUi::winSequence() {
    co_await wait(2.0);
    if (WinPanel) WinPanel->setActive(true);
    if (hudCanvas) hudCanvas->setActive(false);
    if (LevelingSystem* leveling = LevelingSystem::instance(world()).get()) leveling->UpdateSavedKeys();
    // Read after the advance: winning level n reports the label of n + 1.
    Analytics::of(world()).gameFinished(true, 0, LevelingSystem::levelLabel(world()));
    softTap(world());
    if (DiamondRewardSystem* reward = DiamondRewardSystem::instance(world()).get()) reward->setTheDiamondsAmount();
}

Routine CoreLoopUi::looseSequence() {
    co_await wait(1.0);
    if (deathPanel) deathPanel->setActive(true);
    if (hudCanvas) hudCanvas->setActive(false);
    softTap(world());
    Analytics::of(world()).gameFinished(false, 0, LevelingSystem::levelLabel(world()));
}

void CoreLoopUi::restartTheLevel(bool isWinButton) {
    softTap(world());
    float delay = 0.1f;
    DiamondRewardSystem* rewards = DiamondRewardSystem::instance(world()).get();
    if (isWinButton && rewards) {
        const int reward = rewards->returnTheDiamonds();
        if (reward >= 1) {
            rewards->spawnDiamonds(reward);
            // Time for the swarm to land and be counted before the reload.
            delay = 2.0f;
        }
    }
    startRoutine(restartSequence(delay));
}

Routine CoreLoopUi::restartSequence(float delay) {
    co_await wait(delay);
    // Gone before the reload, so the fresh core scene brings a fresh root
    // whose loader is not taken for a duplicate.
    if (commonLevel) world().destroy(*commonLevel);
    if (SceneManager* scenes = SceneManager::find(world())) scenes->loadScene(0);
}
