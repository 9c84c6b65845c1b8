#pragma once
#include "platform/scene/Registry.h"

// The component types of the objects the crowd meets.
void registerLevelObjectComponents(throng::Registry& r);
