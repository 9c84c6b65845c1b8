#pragma once
// The game's looks and materials (the runner, the gate frame, the saw, the
// podium, "gate", "trap", ...), put in the look table at start.

#include "platform/render/LookTable.h"

// Needs the game's models in the table first (registerGameModels).
void registerGameLooks(throng::LookTable& table);
