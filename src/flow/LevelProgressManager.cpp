/*
 * Passes the percentage from the leader's follower to the slider unchanged; if the leader, its
 * follower or the slider is missing, nothing is written.
 */
#include "flow/LevelProgressManager.h"

#include "run/PlayerMovement.h"

using namespace throng;

void LevelProgressManager::onCreate() { instance(world()) = Ref<LevelProgressManager>(this); }

void LevelProgressManager::UpdateTheProgress() {
    const PlayerMovement* leader = PlayerMovement::instance(world()).get();
    if (!leader || !slider) return;
    if (CustomSplineFollower* follower = leader->customSplineFollower.get())
        slider->setValue(follower->returnPercentage());
}
