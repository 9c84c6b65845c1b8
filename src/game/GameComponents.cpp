#include "game/GameComponents.h"

#include "crowd/CrowdComponents.h"
#include "flow/FlowComponents.h"
#include "level_objects/LevelObjectComponents.h"
#include "run/RunComponents.h"

void registerGameComponents(throng::Registry& r) {
    registerRunComponents(r);
    registerCrowdComponents(r);
    registerLevelObjectComponents(r);
    registerFlowComponents(r);
}

void registerAllComponents() {
    static const bool done = [] {
        throng::registerEngineComponents(throng::Registry::global());
        registerGameComponents(throng::Registry::global());
        return true;
    }();
    (void)done;
}
