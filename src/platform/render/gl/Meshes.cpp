#include "platform/render/gl/Meshes.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace throng {

namespace {

constexpr float kTwoPi = glm::two_pi<float>();

// A flat face (triangle or convex quad) of a convex body, wound so its
// normal points away from `inside`, with its own flat normal.
void face(MeshData& m, std::initializer_list<Vec3> corners, const Vec3& inside, Vec2 uv = Vec2(0)) {
    std::vector<Vec3> c(corners);
    Vec3 n = glm::cross(c[1] - c[0], c[2] - c[0]);
    Vec3 centre(0);
    for (const Vec3& p : c) centre += p;
    centre /= static_cast<float>(c.size());
    if (glm::dot(n, centre - inside) < 0) {
        std::reverse(c.begin(), c.end());
        n = -n;
    }
    n = glm::normalize(n);
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (const Vec3& p : c) m.add(p, n, uv);
    if (c.size() == 3)
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    else
        m.quad(base, base + 1, base + 2, base + 3);
}

// A box whose bottom and top may differ in size (a limb that tapers), from
// y0 to y1 around (x, z), each face flat.
void taperedBox(MeshData& m, Vec3 bottomCentre, float height, Vec2 bottomHalf, Vec2 topHalf, float part) {
    const Vec2 uv(part, 0);
    const float y0 = bottomCentre.y, y1 = bottomCentre.y + height;
    auto corner = [&](int i, bool top) {
        const Vec2 h = top ? topHalf : bottomHalf;
        const float sx = (i == 0 || i == 3) ? -1.0f : 1.0f;
        const float sz = (i < 2) ? -1.0f : 1.0f;
        return Vec3(bottomCentre.x + sx * h.x, top ? y1 : y0, bottomCentre.z + sz * h.y);
    };
    const Vec3 inside(bottomCentre.x, 0.5f * (y0 + y1), bottomCentre.z);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        face(m, {corner(i, false), corner(j, false), corner(j, true), corner(i, true)}, inside, uv);
    }
    face(m, {corner(0, true), corner(1, true), corner(2, true), corner(3, true)}, inside, uv);
    face(m, {corner(0, false), corner(1, false), corner(2, false), corner(3, false)}, inside, uv);
}

void sphereInto(MeshData& m, Vec3 centre, float radius, int slices, int stacks, Vec2 uv = Vec2(0)) {
    const auto first = static_cast<uint32_t>(m.vertices.size());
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
            m.quad(a, a + 1, a + row + 1, a + row);
        }
}

}  // namespace

MeshData makeCube() {
    MeshData m;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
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
    sphereInto(m, Vec3(0), 0.5f, slices, stacks);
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
    for (uint32_t j = 0; j < static_cast<uint32_t>(sides); ++j) m.quad(2 * j, 2 * j + 1, 2 * j + 3, 2 * j + 2);
    for (float y : {-0.5f, 0.5f}) {
        const Vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
        const auto centre = static_cast<uint32_t>(m.vertices.size());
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

MeshData makeFigure() {
    MeshData m;
    auto part = [](FigurePart p) { return static_cast<float>(p); };
    // Legs from the feet to the hips, slightly apart; the pose shader swings
    // them about the hip (y 0.5).
    for (float side : {-1.0f, 1.0f}) {
        const FigurePart p = side < 0 ? FigurePart::LeftLeg : FigurePart::RightLeg;
        taperedBox(m, {side * 0.1f, 0.0f, 0.02f}, 0.12f, {0.08f, 0.12f}, {0.075f, 0.1f}, part(p));  // shoe
        taperedBox(m, {side * 0.1f, 0.1f, 0.0f}, 0.42f, {0.065f, 0.07f}, {0.085f, 0.09f}, part(p));
    }
    // The torso, wider at the shoulders.
    taperedBox(m, {0, 0.47f, 0}, 0.47f, {0.16f, 0.11f}, {0.21f, 0.13f}, part(FigurePart::Torso));
    // Arms hang from the shoulders (y 0.9), hands a little wider.
    for (float side : {-1.0f, 1.0f}) {
        const FigurePart p = side < 0 ? FigurePart::LeftArm : FigurePart::RightArm;
        taperedBox(m, {side * 0.27f, 0.5f, 0}, 0.42f, {0.055f, 0.06f}, {0.065f, 0.07f}, part(p));
        sphereInto(m, {side * 0.27f, 0.5f, 0}, 0.075f, 6, 4, {part(p), 0});
    }
    // A round head on a short neck.
    taperedBox(m, {0, 0.9f, 0}, 0.08f, {0.06f, 0.06f}, {0.06f, 0.06f}, part(FigurePart::Head));
    sphereInto(m, {0, 1.11f, 0}, 0.19f, 10, 7, {part(FigurePart::Head), 0});
    return m;
}

MeshData makeGem(int sides) {
    MeshData m;
    const float tableY = 0.3f, tableR = 0.28f, girdleY = 0.08f, girdleR = 0.5f, culetY = -0.5f;
    const Vec3 inside(0, 0, 0);
    auto ring = [&](int i, float r, float y, float turn) {
        const float a = kTwoPi * (static_cast<float>(i) + turn) / static_cast<float>(sides);
        return Vec3(r * std::cos(a), y, r * std::sin(a));
    };
    for (int i = 0; i < sides; ++i) {
        const Vec3 t0 = ring(i, tableR, tableY, 0.5f), t1 = ring(i + 1, tableR, tableY, 0.5f);
        const Vec3 g0 = ring(i, girdleR, girdleY, 0), g1 = ring(i + 1, girdleR, girdleY, 0);
        const Vec3 gMid = ring(i, girdleR, girdleY, 0.5f) * 1.0f;
        // Crown: a kite per side and the two triangles between, so the
        // light catches many small facets.
        face(m, {t0, g1, t1}, inside);
        face(m, {t0, g0, gMid}, inside);
        face(m, {t0, gMid, g1}, inside);
        // Table: a fan from the centre.
        face(m, {Vec3(0, tableY, 0), t0, t1}, Vec3(0, -1, 0));
        // Pavilion down to the point.
        face(m, {g0, g1, Vec3(0, culetY, 0)}, inside);
    }
    return m;
}

MeshData makeSawBlade(int teeth) {
    MeshData m;
    const float half = 0.04f;
    const int points = 2 * teeth;
    auto rim = [&](int i) {
        // Alternating tip and root, the tip pushed ahead so the teeth lean.
        const bool tip = i % 2 == 0;
        const float a = kTwoPi * (static_cast<float>(i) + (tip ? 0.35f : 0.0f)) / static_cast<float>(points);
        const float r = tip ? 0.5f : 0.4f;
        return Vec2(r * std::cos(a), r * std::sin(a));
    };
    for (int i = 0; i < points; ++i) {
        const Vec2 a = rim(i), b = rim((i + 1) % points);
        for (float z : {-half, half}) {
            // Each face's fan triangle; wound by the flat normal it should have.
            face(m, {Vec3(0, 0, z), Vec3(a, z), Vec3(b, z)}, Vec3(0, 0, -z));
        }
        // The rim is a star, not convex: wind each edge by its own outward
        // side (the polygon goes round anticlockwise in xy).
        const Vec2 d = b - a;
        const Vec3 out = glm::normalize(Vec3(d.y, -d.x, 0));
        const Vec3 mid(0.5f * (a + b), 0);
        face(m, {Vec3(a, -half), Vec3(b, -half), Vec3(b, half), Vec3(a, half)}, mid - out);
    }
    return m;
}

MeshData makeRibbon(const std::vector<Vec3>& path, float halfWidth, float lift) {
    MeshData m;
    const Vec3 up(0, 1, 0);
    float along = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Vec3 ahead = path[std::min(i + 1, path.size() - 1)] - path[i > 0 ? i - 1 : 0];
        Vec3 side = glm::cross(up, ahead);
        side = glm::length(side) > 1e-6f ? glm::normalize(side) : Vec3(1, 0, 0);
        if (i > 0) along += glm::length(path[i] - path[i - 1]);
        const Vec3 p = path[i] + Vec3(0, lift, 0);
        m.add(p - side * halfWidth, up, {-1, along});
        m.add(p + side * halfWidth, up, {1, along});
        if (i > 0) {
            const auto a = static_cast<uint32_t>(2 * (i - 1));
            // Left, next left, next right, right: (ahead) x (side) is up.
            m.quad(a, a + 2, a + 3, a + 1);
        }
    }
    return m;
}

}  // namespace throng
