#pragma once
// The game's three kinds of tap (a scene singleton). Callers reach it through
// `instance`; it turns each tap into a call on the haptics facility with the
// options the game always uses.

#include "platform/core/World.h"
#include "platform/scene/Table.h"

class HapticManager final : public throng::Component {
    THRONG_COMPONENT(HapticManager)
public:
    // This world's one HapticManager (see World::singleton).
    static throng::Ref<HapticManager>& instance(throng::World& world) { return world.singleton<HapticManager>(); }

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
