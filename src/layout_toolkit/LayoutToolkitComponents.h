#pragma once
// The layout toolkit's components: designers' tools that place copies of
// template objects along routes, in lattices and on circles, and the spinner.

#include "platform/scene/Registry.h"

void registerLayoutToolkitComponents(throng::Registry& r);
