#include "game/Models.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

using namespace throng;

namespace {

constexpr float kTwoPi = glm::two_pi<float>();

// A box whose bottom and top may differ in size (a limb that tapers), from
// y0 to y1 around (x, z), each face flat; the far figure leaves out the
// ends no pose turns towards the camera.
void taperedBox(MeshData& m, Vec3 bottomCentre, float height, Vec2 bottomHalf, Vec2 topHalf, float part,
                bool top = true, bool bottom = true) {
    const Vec2 uv(part, 0);
    const float y0 = bottomCentre.y, y1 = bottomCentre.y + height;
    auto corner = [&](int i, bool upper) {
        const Vec2 h = upper ? topHalf : bottomHalf;
        const float sx = (i == 0 || i == 3) ? -1.0f : 1.0f;
        const float sz = (i < 2) ? -1.0f : 1.0f;
        return Vec3(bottomCentre.x + sx * h.x, upper ? y1 : y0, bottomCentre.z + sz * h.y);
    };
    const Vec3 inside(bottomCentre.x, 0.5f * (y0 + y1), bottomCentre.z);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        addFace(m, {corner(i, false), corner(j, false), corner(j, true), corner(i, true)}, inside, uv);
    }
    if (top) addFace(m, {corner(0, true), corner(1, true), corner(2, true), corner(3, true)}, inside, uv);
    if (bottom) addFace(m, {corner(0, false), corner(1, false), corner(2, false), corner(3, false)}, inside, uv);
}

}  // namespace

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
        addSphere(m, {side * 0.27f, 0.5f, 0}, 0.075f, 6, 4, {part(p), 0});
    }
    // A round head on a short neck.
    taperedBox(m, {0, 0.9f, 0}, 0.08f, {0.06f, 0.06f}, {0.06f, 0.06f}, part(FigurePart::Head));
    addSphere(m, {0, 1.11f, 0}, 0.19f, 10, 7, {part(FigurePart::Head), 0});
    return m;
}

MeshData makeFarFigure() {
    MeshData m;
    auto part = [](FigurePart p) { return static_cast<float>(p); };
    // Each leg one open box from the sole to inside the torso, as wide as
    // the shoe at the bottom: nothing sees a sole, and a leg's top is in
    // the body.
    for (float side : {-1.0f, 1.0f}) {
        const FigurePart p = side < 0 ? FigurePart::LeftLeg : FigurePart::RightLeg;
        taperedBox(m, {side * 0.1f, 0.0f, 0.01f}, 0.52f, {0.075f, 0.1f}, {0.085f, 0.09f}, part(p), false, false);
    }
    // The torso as the near figure's, its bottom hidden by the hips.
    taperedBox(m, {0, 0.47f, 0}, 0.47f, {0.16f, 0.11f}, {0.21f, 0.13f}, part(FigurePart::Torso), true, false);
    // Arms from the hand up to where the near figure's round shoulder ends,
    // open at the hand, which a pixel or two hides.
    for (float side : {-1.0f, 1.0f}) {
        const FigurePart p = side < 0 ? FigurePart::LeftArm : FigurePart::RightArm;
        taperedBox(m, {side * 0.27f, 0.5f, 0}, 0.47f, {0.06f, 0.065f}, {0.07f, 0.075f}, part(p), true, false);
    }
    // The head a coarse ball the near one's size; its smooth normals shade
    // it round.
    addSphere(m, {0, 1.11f, 0}, 0.19f, 5, 3, {part(FigurePart::Head), 0});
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
        addFace(m, {t0, g1, t1}, inside);
        addFace(m, {t0, g0, gMid}, inside);
        addFace(m, {t0, gMid, g1}, inside);
        // Table: a fan from the centre.
        addFace(m, {Vec3(0, tableY, 0), t0, t1}, Vec3(0, -1, 0));
        // Pavilion down to the point.
        addFace(m, {g0, g1, Vec3(0, culetY, 0)}, inside);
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
            addFace(m, {Vec3(0, 0, z), Vec3(a, z), Vec3(b, z)}, Vec3(0, 0, -z));
        }
        // The rim is a star, not convex: wind each edge by its own outward
        // side (the polygon goes round anticlockwise in xy).
        const Vec2 d = b - a;
        const Vec3 out = glm::normalize(Vec3(d.y, -d.x, 0));
        const Vec3 mid(0.5f * (a + b), 0);
        addFace(m, {Vec3(a, -half), Vec3(b, -half), Vec3(b, half), Vec3(a, half)}, mid - out);
    }
    return m;
}

void registerGameModels(LookTable& table) {
    // The road the crowd runs on, along the level's spline.
    Model ribbon{"trackRibbon"};
    ribbon.track = true;
    ribbon.trackHalfWidth = 4.2f;
    ribbon.trackLift = 0.02f;  // above the ground's top, so the two never fight
    table.addModel(ribbon);
    Model farFigure{"figureFar", [] { return makeFarFigure(); }};
    farFigure.posed = true;
    const int far = table.addModel(farFigure);
    Model figure{"figure", [] { return makeFigure(); }};
    figure.posed = true;
    // Under this many pixels tall the near figure's shoes, shoulders and
    // round head are a pixel or two each: the far one reads the same.
    figure.farModel = far;
    figure.farPixels = 44.0f;
    table.addModel(figure);
    table.addModel({"gem", [] { return makeGem(); }});
    table.addModel({"sawBlade", [] { return makeSawBlade(); }});
}
