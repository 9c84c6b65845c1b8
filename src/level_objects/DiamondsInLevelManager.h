#pragma once
// Counts the diamonds collected in this level (a scene singleton). The count
// is not saved here: the reward screen pays it out, times the multiplier,
// when the level is won, so a lost level pays nothing.

#include <cstdint>

#include "platform/core/World.h"
#include "platform/scene/Table.h"

class DiamondsInLevelManager : public throng::Component {
    THRONG_COMPONENT(DiamondsInLevelManager)
public:
    // This world's one DiamondsInLevelManager (see World::singleton).
    static throng::Ref<DiamondsInLevelManager>& instance(throng::World& world) {
        return world.singleton<DiamondsInLevelManager>();
    }

    static void describe(throng::Table<DiamondsInLevelManager>& t) {
        t.state("totalDiamonds", &DiamondsInLevelManager::totalDiamonds);
        t.operation("increaseTheDiamondCount", &DiamondsInLevelManager::increaseTheDiamondCount);
        t.operation("returnTotalDiamonds", &DiamondsInLevelManager::returnTotalDiamonds);
    }

    void increaseTheDiamondCount();
    std::int32_t returnTotalDiamonds() const { return totalDiamonds; }

protected:
    void onCreate() override;

private:
    std::int32_t totalDiamonds = 0;
};
