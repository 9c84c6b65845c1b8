/*
 * Adds the component types that control a run to the registry the caller passes in, and keeps no
 * state itself.
 */
#include "run/RunComponents.h"

#include "run/CameraFollow.h"
#include "run/CustomSplineFollower.h"
#include "run/MatchWidth.h"
#include "run/PlayerMovement.h"
#include "run/StartTheGame.h"
#include "run/SwerveInputSystem.h"

void registerRunComponents(throng::Registry& r) {
    r.add<PlayerMovement>();
    r.add<SwerveInputSystem>();
    r.add<StartTheGame>();
    r.add<CustomSplineFollower>();
    r.add<CameraFollow>();
    r.add<MatchWidth>();
}
