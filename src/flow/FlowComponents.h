#pragma once
#include "platform/scene/Registry.h"

// Game flow: saved progress and level loading, the end screens, the diamond
// reward, audio and haptics.
void registerFlowComponents(throng::Registry& r);
