#pragma once
#include "platform/scene/Registry.h"

// The crowd's component types.
void registerCrowdComponents(throng::Registry& r);
