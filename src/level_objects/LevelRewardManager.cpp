/*
 * Publishes the world's reward holder when created, then overwrites its multiplier and maxed flag
 * together.
 */
#include "level_objects/LevelRewardManager.h"

using namespace throng;

void LevelRewardManager::onCreate() {
    instance(world()) = Ref<LevelRewardManager>(this);
    currentX = 1;
}

void LevelRewardManager::setTheCurrentMultiplayerValue(std::int32_t value, bool maxed) {
    isMaxed = maxed;
    currentX = value;
}
