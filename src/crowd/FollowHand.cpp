/*
 * Leaves the object where it stands while the target reference yields nothing.
 */
#include "crowd/FollowHand.h"

#include "platform/core/Object.h"

using namespace throng;

void FollowHand::onFrame() {
    if (Object* t = target.get()) object().setPosition(t->position() - offset);
}
