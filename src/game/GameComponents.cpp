/*
 * Adds the component types of each game area to a registry, and offers one start-up call that also
 * brings in the engine's types, the models and the looks.
 */
#include "game/GameComponents.h"

#include "crowd/CrowdComponents.h"
#include "flow/FlowComponents.h"
#include "game/Looks.h"
#include "game/Models.h"
#include "layout_toolkit/LayoutToolkitComponents.h"
#include "level_objects/LevelObjectComponents.h"
#include "run/RunComponents.h"

void registerGameComponents(throng::Registry& r) {
    registerRunComponents(r);
    registerCrowdComponents(r);
    registerLevelObjectComponents(r);
    registerFlowComponents(r);
    registerLayoutToolkitComponents(r);
}

void registerAllComponents() {
    // The static's initialiser runs on the first call only, so later calls register nothing a
    // second time.
    static const bool done = [] {
        throng::registerEngineComponents(throng::Registry::global());
        registerGameComponents(throng::Registry::global());
        // What the scenes' renderers name, before a scene is loaded or drawn.
        registerGameModels(throng::LookTable::global());
        registerGameLooks(throng::LookTable::global());
        return true;
    }();
    (void)done;
}
