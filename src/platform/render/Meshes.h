#pragma once
// Meshes made in code: the plain unit shapes, the track ribbon, and the
// pieces a game's own models are built from (flat faces, spheres). Every
// face winds the same way: counter-clockwise seen from outside in the
// formula of the cross product, so (b - a) x (c - a) points out of the
// shape. No GL here; the renderer uploads them.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/core/Math.h"

namespace throng {

struct Vertex {
    float p[3];
    float n[3];
    // A posed model: uv.x is the body part the posing shader moves. The
    // track: across (-1 left edge .. 1 right edge) and the distance along it.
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

// Centred unit shapes: a cube, a sphere of diameter 1, a quad in the ground
// plane facing up, a cylinder along y of diameter 1 and height 1.
MeshData makeCube();
MeshData makeSphere(int slices = 12, int stacks = 8);
MeshData makeQuad();
MeshData makeCylinder(int sides = 16);

// A flat face (triangle or convex quad) of a convex body, wound so its
// normal points away from `inside`, with its own flat normal.
void addFace(MeshData& m, std::initializer_list<Vec3> corners, const Vec3& inside, Vec2 uv = Vec2(0));
// A sphere of `radius` around `centre`, smooth normals, every vertex with `uv`.
void addSphere(MeshData& m, Vec3 centre, float radius, int slices, int stacks, Vec2 uv = Vec2(0));

// A ribbon along a path, halfWidth to each side, lifted above the ground;
// uv carries across (-1..1) and the distance along, for kerbs and marks.
MeshData makeRibbon(const std::vector<Vec3>& path, float halfWidth, float lift);

}  // namespace throng
