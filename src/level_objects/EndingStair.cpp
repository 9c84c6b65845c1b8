#include "level_objects/EndingStair.h"

#include <string>

#include "level_objects/LevelRewardManager.h"

using namespace throng;

void EndingStair::onStart() { showTheValue(); }

void EndingStair::onDrawGizmos(Gizmos&) { showTheValue(); }

void EndingStair::showTheValue() {
    if (textDisplay) textDisplay->text = "X" + std::to_string(value);
}

void EndingStair::onSteppingTheStair() {
    // The leader's body may touch a step with several colliders, and walk
    // back onto it; only the first touch grants.
    if (hasStepped) return;
    hasStepped = true;
    if (LevelRewardManager* multiplier = LevelRewardManager::instance(world()).get())
        multiplier->setTheCurrentMultiplayerValue(value, maxValue);
}
