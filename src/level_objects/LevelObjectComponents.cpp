#include "level_objects/LevelObjectComponents.h"

#include "level_objects/EndingPodium.h"

void registerLevelObjectComponents(throng::Registry& r) { r.add<EndingPodium>(); }
