#pragma once
// The game's three kinds of tap (a scene singleton). Callers reach it through
// `instance`; it turns each tap into a call on the haptics facility with the
// options the game always uses.

#include "platform/scene/Table.h"

class HapticManager final : public throng::Component {
    THRONG_COMPONENT(HapticManager)
public:
    static inline throng::Ref<HapticManager> instance;

    static void describe(throng::Table<HapticManager>& t) {
        t.operation("playTheLightHaptics", &HapticManager::playTheLightHaptics);
        t.operation("playTheSoftHaptics", &HapticManager::playTheSoftHaptics);
        t.operation("playTheHeavyHaptics", &HapticManager::playTheHeavyHaptics);
    }

    void playTheLightHaptics();
    void playTheSoftHaptics();
    void playTheHeavyHaptics();

protected:
    void onCreate() override;
};
