#pragma once
// Holds the level's reward multiplier (a scene singleton). Each stair the
// leader reaches for the first time replaces it; the reward screen reads it
// when the level is won and relies on 1 when no stair was reached.

#include <cstdint>

#include "platform/core/World.h"
#include "platform/scene/Table.h"

class LevelRewardManager : public throng::Component {
    THRONG_COMPONENT(LevelRewardManager)
public:
    // This world's one LevelRewardManager (see World::singleton).
    static throng::Ref<LevelRewardManager>& instance(throng::World& world) {
        return world.singleton<LevelRewardManager>();
    }

    static void describe(throng::Table<LevelRewardManager>& t) {
        t.state("currentX", &LevelRewardManager::currentX);
        t.state("isMaxed", &LevelRewardManager::isMaxed);
        t.operation("setTheCurrentMultiplayerValue", &LevelRewardManager::setTheCurrentMultiplayerValue);
        t.operation("checkIfMaxedOut", &LevelRewardManager::checkIfMaxedOut);
        t.operation("returnCurrentX", &LevelRewardManager::returnCurrentX);
    }

    // A lower value replaces a higher one: the last stair reached counts.
    void setTheCurrentMultiplayerValue(std::int32_t value, bool maxed);
    bool checkIfMaxedOut() const { return isMaxed; }
    std::int32_t returnCurrentX() const { return currentX; }

protected:
    void onCreate() override;

private:
    std::int32_t currentX = 1;
    bool isMaxed = false;
};
