#pragma once
// The game's own low-poly models (the runner figure, the gem, the saw
// blade) and the track ribbon, put in the look table at start.

#include "platform/render/LookTable.h"

// The parts of the runner figure, as the world shader's posing stage
// numbers them (a vertex's uv.x).
enum class FigurePart : int { Torso = 0, Head = 1, LeftArm = 2, RightArm = 3, LeftLeg = 4, RightLeg = 5 };

// A small running figure about 1.3 tall, feet at the origin, facing +z.
throng::MeshData makeFigure();
// The same figure, posed by the same parts, for far away: a box per limb and
// a coarse head, under half the near one's vertices.
throng::MeshData makeFarFigure();
// A cut gem: a flat table on top, a pointed base, about 1 across and 0.8
// high, centred on its girdle's height.
throng::MeshData makeGem(int sides = 8);
// A toothed blade of diameter 1 in the xy plane, thin along z.
throng::MeshData makeSawBlade(int teeth = 12);

// Adds "trackRibbon", "figureFar", "figure" (drawn as the far one where
// small on the screen), "gem" and "sawBlade", in that order, once.
void registerGameModels(throng::LookTable& table);
