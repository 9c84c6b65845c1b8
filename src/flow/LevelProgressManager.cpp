#include "flow/LevelProgressManager.h"

#include "run/PlayerMovement.h"

using namespace throng;

void LevelProgressManager::onCreate() { instance = Ref<LevelProgressManager>(this); }

void LevelProgressManager::UpdateTheProgress() {
    if (!PlayerMovement::instance || !slider) return;
    if (CustomSplineFollower* follower = PlayerMovement::instance->customSplineFollower.get())
        slider->setValue(follower->returnPercentage());
}
