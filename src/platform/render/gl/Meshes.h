#pragma once
// The renderer's meshes, made in code: plain unit shapes, and the game's own
// low-poly models (the runner figure, the gem, the saw blade, the track
// ribbon). Every face winds the same way: counter-clockwise seen from
// outside in the formula of the cross product, so (b - a) x (c - a) points
// out of the shape. No GL here; the renderer uploads them.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace throng {

struct Vertex {
    float p[3];
    float n[3];
    // The figure: uv.x is the body part (FigurePart). The track: across
    // (-1 left edge .. 1 right edge) and the distance along it.
    float uv[2];
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    void add(Vec3 p, Vec3 n, Vec2 uv = Vec2(0)) {
        vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}});
    }
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { indices.insert(indices.end(), {a, b, c, a, c, d}); }
};

// The parts of the runner figure, as the character shader poses them.
enum class FigurePart : int { Torso = 0, Head = 1, LeftArm = 2, RightArm = 3, LeftLeg = 4, RightLeg = 5 };

// Centred unit shapes: a cube, a sphere of diameter 1, a quad in the ground
// plane facing up, a cylinder along y of diameter 1 and height 1.
MeshData makeCube();
MeshData makeSphere(int slices = 12, int stacks = 8);
MeshData makeQuad();
MeshData makeCylinder(int sides = 16);

// A small running figure about 1.3 tall, feet at the origin, facing +z.
MeshData makeFigure();
// A cut gem: a flat table on top, a pointed base, about 1 across and 0.8
// high, centred on its girdle's height.
MeshData makeGem(int sides = 8);
// A toothed blade of diameter 1 in the xy plane, thin along z.
MeshData makeSawBlade(int teeth = 12);
// A ribbon along a path, halfWidth to each side, lifted above the ground;
// uv carries across (-1..1) and the distance along, for kerbs and marks.
MeshData makeRibbon(const std::vector<Vec3>& path, float halfWidth, float lift);

}  // namespace throng
