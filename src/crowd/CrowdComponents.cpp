/*
 * Adds one component type per call to the registry the caller passes in and keeps nothing itself;
 * a type without a line here isn't registered by this function.
 */
#include "crowd/CrowdComponents.h"

#include "crowd/CirclePositioner.h"
#include "crowd/FakeGravity.h"
#include "crowd/FixIK.h"
#include "crowd/FollowHand.h"
#include "crowd/FormationManager.h"
#include "crowd/GridPositioner.h"
#include "crowd/RandomCrowdSkin.h"

void registerCrowdComponents(throng::Registry& r) {
    r.add<FormationManager>();
    r.add<CirclePositioner>();
    r.add<GridPositioner>();
    r.add<RandomCrowdSkin>();
    r.add<FixIK>();
    r.add<FollowHand>();
    r.add<FakeGravity>();
}
