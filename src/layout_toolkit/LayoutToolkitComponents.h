#pragma once
#include "platform/scene/Registry.h"

// The layout toolkit's component types.
void registerLayoutToolkitComponents(throng::Registry& r);
