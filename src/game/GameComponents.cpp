#include "game/GameComponents.h"

#include "level_objects/EndingPodium.h"
#include "run/CustomSplineFollower.h"
#include "run/PlayerMovement.h"
#include "run/StartTheGame.h"
#include "run/SwerveInputSystem.h"

void registerGameComponents(throng::Registry& r) {
    r.add<PlayerMovement>();
    r.add<SwerveInputSystem>();
    r.add<StartTheGame>();
    r.add<CustomSplineFollower>();
    r.add<EndingPodium>();
}

void registerAllComponents() {
    static const bool done = [] {
        throng::registerEngineComponents(throng::Registry::global());
        registerGameComponents(throng::Registry::global());
        return true;
    }();
    (void)done;
}
