#include "flow/HapticManager.h"

#include "platform/haptics/Haptics.h"

using namespace throng;

namespace {
// Taps are never switched off, never fall back to a plain buzz and never
// rumble a controller: a tap the phone cannot play is simply not felt.
HapticOptions gameTapOptions() {
    HapticOptions o;
    o.fallbackToVibration = false;
    o.alsoRumble = false;
    o.patternHost = nullptr;
    o.controller = -1;
    return o;
}
}  // namespace

void HapticManager::onCreate() { instance(world()) = Ref<HapticManager>(this); }

void HapticManager::playTheLightHaptics() { Haptics::of(world()).light(&object(), gameTapOptions()); }

void HapticManager::playTheSoftHaptics() { Haptics::of(world()).soft(&object(), gameTapOptions()); }

void HapticManager::playTheHeavyHaptics() { Haptics::of(world()).heavy(&object(), gameTapOptions()); }
