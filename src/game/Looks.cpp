#include "game/Looks.h"

using namespace throng;

namespace {

const Color kWhite{0.97f, 0.97f, 0.99f, 1};
const Color kMaterial{0, 0, 0, -1};

// The ground's side, world units: far wider and longer than any level, so
// its edges lie beyond the haze's far end and the grass meets the sky at the
// horizon from any place and any turn of the camera.
constexpr float kGroundSpan = 3000.0f;

// A single gate's width, the frame's when its gate has no box.
constexpr float kGateWidth = 6.0f;

// Posts just outside the gate's width and a beam over them, opaque; the pane
// between them see-through, just behind the round panel, so the panel is
// sorted over it and keeps its own colour.
std::vector<LookPart> gateFrameParts(float width) {
    const float post = 0.5f * width + 0.1f;
    return {{kCylinderModel, placed({-post, 1.65f, 0}, {0.3f, 3.3f, 0.3f}), kWhite, {0, 0, 0, 0.2f}},
            {kCylinderModel, placed({post, 1.65f, 0}, {0.3f, 3.3f, 0.3f}), kWhite, {0, 0, 0, 0.2f}},
            {kCubeModel, placed({0, 3.25f, 0}, {width + 0.5f, 0.26f, 0.26f}), kWhite, {0, 0, 0, 0.2f}},
            {kCubeModel, placed({0, 1.55f, 0.1f}, {width - 0.1f, 3.1f, 0.04f})}};
}

}  // namespace

void registerGameLooks(LookTable& t) {
    const int figure = t.modelId("figure");
    const int gem = t.modelId("gem");
    const int saw = t.modelId("sawBlade");
    const int ribbon = t.modelId("trackRibbon");

    Look runner{{{figure, placed({}, Vec3(1.05f))}}};
    runner.posed = true;
    runner.shadowRadius = 0.5f;
    runner.shadowAlpha = 0.45f;
    t.addLook("runner", runner);

    t.addLook("cutterBar", {{{kCubeModel, placed({}, {12.0f, 0.2f, 0.2f}), kMaterial, {kHazard, 24, 0, 0.25f}}}});

    Look diamond{{{gem,
                   placed({0, 0.85f, 0}, {0.75f, 0.95f, 0.75f}),
                   kMaterial,
                   {0, 0, 0, 0.9f},
                   PartMotion::hover(0.14f, 2.4f, 1.6f)}}};
    diamond.shadowRadius = 0.55f;
    diamond.shadowAlpha = 0.35f;
    t.addLook("diamond", diamond);

    // The line itself, two posts and a checked banner over it (the checks
    // run over a shape's local x and z: the banner's z turns up).
    t.addLook("finishLine",
              {{{kQuadModel, placed({0, 0.035f, 0}, {14.0f, 1.0f, 1.2f}), kMaterial, {kChecks, 28, 2, 0}},
                {kCylinderModel, placed({-7.2f, 1.6f, 0}, {0.3f, 3.2f, 0.3f}), kWhite},
                {kCylinderModel, placed({7.2f, 1.6f, 0}, {0.3f, 3.2f, 0.3f}), kWhite},
                {kCubeModel, placed({0, 3.3f, 0}, {14.8f, 0.12f, 0.7f}, {90, 0, 0}), kMaterial, {kChecks, 30, 2, 0}}}});

    Look frame{gateFrameParts(kGateWidth)};
    frame.partsForWidth = gateFrameParts;
    frame.nominalWidth = kGateWidth;
    t.addLook("gateFrame", frame);

    Look ground{{{kCubeModel, placed({}, {kGroundSpan, 1.0f, kGroundSpan}), kMaterial, {kGrass, 0, 0, 0}}}};
    ground.backdrop = true;
    t.addLook("ground", ground);

    Look podium{{{kCylinderModel},
                 // A white top on it, a little inside the rim.
                 {kCylinderModel, placed({0, 0.5f, 0}, {0.9f, 0.04f, 0.9f}), kWhite}}};
    podium.sizeFromBox = true;
    t.addLook("podium", podium);

    // A dark slot on the ground; its blade is a child object of its own,
    // turned by a spinner, so the trap's trigger stays put while it spins.
    t.addLook("saw", {{{kCubeModel, placed({0, 0.05f, 0}, {1.7f, 0.1f, 0.3f}), {0.25f, 0.25f, 0.3f, 1}}}});
    // The blade and its hub, spinning about the object's own up axis (a
    // spinner's): the blade's object stands it up across the track.
    t.addLook("blade", {{{saw, placed({}, Vec3(1.3f), {-90, 0, 0}), {0.82f, 0.84f, 0.88f, 1}, {0, 0, 0, 0.8f}},
                         {kCylinderModel, placed({}, {0.3f, 0.16f, 0.3f})}}});

    // The stairs' steps grow taller up the stairs: each is sized by its box.
    Look step{{{kCubeModel},
               // A light lip along the front edge.
               {kCubeModel, placed({0, 0.5f, -0.5f}, {1.0f, 0.06f, 0.03f}), {1, 0.97f, 0.9f, 1}}}};
    step.sizeFromBox = true;
    t.addLook("stairStep", step);

    t.addLook("trackRibbon", {{{ribbon, Mat4(1.0f), kMaterial, {kTrack, 0, 0, 0}}}});

    t.addLook("bulb", {{{kSphereModel, placed({0, 0.25f, 0}, Vec3(0.5f)), kMaterial, {0, 0, 0, 0.6f}},
                        {kCylinderModel, placed({0, -1.0f, 0}, {0.1f, 2.0f, 0.1f}), {0.3f, 0.3f, 0.36f, 1}}}});

    Look burst;
    burst.effect = EffectKind::Burst;
    t.addLook("burst", burst);
    Look confetti;
    confetti.effect = EffectKind::Confetti;
    t.addLook("confetti", confetti);

    t.addMaterial("runner", {{1, 1, 1, 1}});
    t.addMaterial("effect", {{1, 1, 1, 1}});
    // Clear glass with no hue of its own, so a gate's panel shows in its
    // own colour and a loss never takes on a gain's.
    t.addMaterial("gate", {{0.93f, 0.95f, 0.98f, 0.25f}, 0.3f});
    t.addMaterial("diamond", {{1, 1, 1, 1}});
    t.addMaterial("trap", {{0.92f, 0.18f, 0.22f, 1}, 0.2f});
    t.addMaterial("stair", {{1.0f, 0.72f, 0.25f, 1}});
    t.addMaterial("finish", {{1, 1, 1, 1}});
    t.addMaterial("podium", {{1.0f, 0.8f, 0.25f, 1}, 0.4f});
    // A lit bulb glows, with a soft halo around its glass.
    t.addMaterial("lightOn", {{1.0f, 0.95f, 0.55f, 1}, -1, 1.1f, 0.55f, 0.25f});
    t.addMaterial("lightOff", {{0.42f, 0.42f, 0.5f, 1}, 0.5f});
    t.addMaterial("ground", {{0.42f, 0.8f, 0.4f, 1}});
    t.addMaterial("track", {{0.95f, 0.93f, 0.9f, 1}});
}
