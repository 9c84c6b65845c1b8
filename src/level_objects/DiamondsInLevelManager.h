#pragma once
// Counts the diamonds collected in this level (a scene singleton). The count
// is not saved here: the reward screen pays it out, times the multiplier,
// when the level is won, so a lost level pays nothing.

#include <cstdint>

#include "platform/scene/Table.h"

class DiamondsInLevelManager : public throng::Component {
    THRONG_COMPONENT(DiamondsInLevelManager)
public:
    static inline throng::Ref<DiamondsInLevelManager> instance;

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
