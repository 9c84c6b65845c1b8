/*
 * Builds the vertex and index lists of the unit shapes, single faces, spheres and ribbons. Each
 * builder adds vertices with their normals, then indexes them in an order that makes the face wind
 * outwards. The functions that add to a given mesh count their indices from the vertices already
 * there, so several pieces can share one mesh. Vertices are repeated wherever a normal or a uv has
 * to differ at the same point.
 */
#include "platform/render/Meshes.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace throng {

namespace {

constexpr float kTwoPi = glm::two_pi<float>();

}  // namespace

void addFace(MeshData& m, std::initializer_list<Vec3> corners, const Vec3& inside, Vec2 uv) {
    std::vector<Vec3> c(corners);
    Vec3 n = glm::cross(c[1] - c[0], c[2] - c[0]);
    Vec3 centre(0);
    for (const Vec3& p : c) centre += p;
    centre /= static_cast<float>(c.size());
    // The normal of the first three corners must point the same way as the line from `inside` to
    // the face's centre. Corners (0,0,0), (1,0,0), (0,1,0) give +z; with `inside` at (0,0,1) the
    // dot product is -1, so the order is reversed and the normal becomes -z.
    if (glm::dot(n, centre - inside) < 0) {
        std::reverse(c.begin(), c.end());
        n = -n;
    }
    // The first three corners must not lie on one line, or the cross product is zero and has no
    // direction.
    n = glm::normalize(n);
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (const Vec3& p : c) m.add(p, n, uv);
    // Callers pass three or four corners: any count but three is indexed as a quad.
    if (c.size() == 3)
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    else
        m.quad(base, base + 1, base + 2, base + 3);
}

void addSphere(MeshData& m, Vec3 centre, float radius, int slices, int stacks, Vec2 uv) {
    const auto first = static_cast<uint32_t>(m.vertices.size());
    // Both loops include their end, so the last column repeats the first and each pole is a whole
    // row of vertices. With 12 slices and 8 stacks that makes 9 rows of 13, 117 vertices.
    for (int i = 0; i <= stacks; ++i) {
        const float phi = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(stacks);
        for (int j = 0; j <= slices; ++j) {
            const float theta = kTwoPi * static_cast<float>(j) / static_cast<float>(slices);
            const Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            m.add(centre + radius * n, n, uv);
        }
    }
    const auto row = static_cast<uint32_t>(slices + 1);
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const auto a = first + static_cast<uint32_t>(i) * row + static_cast<uint32_t>(j);
            // Along the angle, then down a row, winds outwards. In the first and last stack one
            // triangle of each quad shrinks to nothing at the pole.
            m.quad(a, a + 1, a + row + 1, a + row);
        }
}

MeshData makeCube() {
    MeshData m;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // `u` must be perpendicular to the normal. The y axis serves the four sides, but for the
        // top and bottom it is parallel to the normal and the cross product would be zero, so they
        // take x.
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 v = glm::cross(n, u);
        const auto base = static_cast<uint32_t>(m.vertices.size());
        // (u) x (u + v) = u x v = n: outwards.
        m.add(0.5f * (n - u - v), n, {0, 0});
        m.add(0.5f * (n + u - v), n, {1, 0});
        m.add(0.5f * (n + u + v), n, {1, 1});
        m.add(0.5f * (n - u + v), n, {0, 1});
        m.quad(base, base + 1, base + 2, base + 3);
    }
    return m;
}

MeshData makeSphere(int slices, int stacks) {
    MeshData m;
    addSphere(m, Vec3(0), 0.5f, slices, stacks);
    return m;
}

MeshData makeQuad() {
    MeshData m;
    const Vec3 up(0, 1, 0);
    // Seen from above, x to the right and z away: (0,0,1) x (1,0,0) = +y.
    m.add({-0.5f, 0, -0.5f}, up, {0, 0});
    m.add({-0.5f, 0, 0.5f}, up, {0, 1});
    m.add({0.5f, 0, 0.5f}, up, {1, 1});
    m.add({0.5f, 0, -0.5f}, up, {1, 0});
    m.quad(0, 1, 2, 3);
    return m;
}

MeshData makeCylinder(int sides) {
    MeshData m;
    for (int j = 0; j <= sides; ++j) {
        const float a = kTwoPi * static_cast<float>(j) / static_cast<float>(sides);
        const Vec3 n(std::cos(a), 0, std::sin(a));
        m.add(0.5f * n + Vec3(0, -0.5f, 0), n);
        m.add(0.5f * n + Vec3(0, 0.5f, 0), n);
    }
    // Even vertices are the bottom edge and odd ones the top, so side 0 is 0, 1, 3, 2: up, across,
    // down.
    for (uint32_t j = 0; j < static_cast<uint32_t>(sides); ++j) m.quad(2 * j, 2 * j + 1, 2 * j + 3, 2 * j + 2);
    for (float y : {-0.5f, 0.5f}) {
        const Vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
        const auto centre = static_cast<uint32_t>(m.vertices.size());
        // The caps get vertices of their own, since their normals point along y and the wall's
        // point outwards.
        m.add({0, y, 0}, n);
        for (int j = 0; j <= sides; ++j) {
            const float a = kTwoPi * static_cast<float>(j) / static_cast<float>(sides);
            m.add({0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n);
        }
        // Going round with the angle winds downwards, right for the bottom
        // cap; the top cap goes the other way.
        for (uint32_t j = 0; j < static_cast<uint32_t>(sides); ++j) {
            if (y < 0)
                m.indices.insert(m.indices.end(), {centre, centre + 1 + j, centre + 2 + j});
            else
                m.indices.insert(m.indices.end(), {centre, centre + 2 + j, centre + 1 + j});
        }
    }
    return m;
}

MeshData makeRibbon(const std::vector<Vec3>& path, float halfWidth, float lift) {
    MeshData m;
    const Vec3 up(0, 1, 0);
    float along = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // The direction runs from the previous point to the next, which smooths the corners; at
        // either end the point itself stands in for the missing neighbour.
        const Vec3 ahead = path[std::min(i + 1, path.size() - 1)] - path[i > 0 ? i - 1 : 0];
        Vec3 side = glm::cross(up, ahead);
        // Where the path goes straight up or its points coincide there is no sideways direction,
        // so x is used instead of dividing by zero.
        side = glm::length(side) > 1e-6f ? glm::normalize(side) : Vec3(1, 0, 0);
        if (i > 0) along += glm::length(path[i] - path[i - 1]);
        const Vec3 p = path[i] + Vec3(0, lift, 0);
        m.add(p - side * halfWidth, up, {-1, along});
        m.add(p + side * halfWidth, up, {1, along});
        // Each point adds two vertices, so the strip from point 0 to point 1 is 0, 2, 3, 1. A path
        // of one point makes no face.
        if (i > 0) {
            const auto a = static_cast<uint32_t>(2 * (i - 1));
            // Left, next left, next right, right: (ahead) x (side) is up.
            m.quad(a, a + 2, a + 3, a + 1);
        }
    }
    return m;
}

}  // namespace throng
