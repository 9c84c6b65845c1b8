#include "level_objects/EndingLine.h"

#include "level_objects/ContactRoles.h"
#include "run/PlayerMovement.h"

using namespace throng;

void EndingLine::onCreate() { instance(world()) = Ref<EndingLine>(this); }

void EndingLine::onTriggerEnter(Collider& other) {
    // Only the leader's own object counts: runners ahead of it do not.
    PlayerMovement* leader = contact::roleOf<PlayerMovement>(other);
    if (!leader || hasCrossedLine) return;
    hasCrossedLine = true;
    leader->onReachingFinishLine();
}
