#pragma once
// Every component type of the game, made known to scene files.

#include "platform/scene/Registry.h"

void registerGameComponents(throng::Registry& r);

// The engine's and the game's types, and the game's models, looks and
// materials in the look table, once per process.
void registerAllComponents();
