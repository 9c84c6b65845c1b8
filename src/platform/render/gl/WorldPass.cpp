#include "platform/render/gl/WorldPass.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Motion.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/gl/Meshes.h"
#include "platform/render/gl/Shaders.h"
#include "platform/spline/TrackSpline.h"

namespace throng {

namespace {

// One vertex shader for every model; with FIGURE set it also poses the
// runner figure's parts from the instance's pose (state, seconds in it,
// phase seed), so a whole crowd is one draw.
constexpr const char* kLitVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aLook;
layout(location = 8) in vec4 aPose;
layout(location = 9) in vec2 aUv;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
out vec3 vWorld;
out vec3 vLocal;
out vec2 vUv;
flat out vec4 vLook;

#if FIGURE
const float PI = 3.14159265;
// Tilts towards +z (forward) about the x axis; towards +x about z.
vec3 tiltForward(vec3 v, float a) { float c = cos(a), s = sin(a); return vec3(v.x, c * v.y - s * v.z, s * v.y + c * v.z); }
vec3 tiltSide(vec3 v, float a) { float c = cos(a), s = sin(a); return vec3(c * v.x - s * v.y, s * v.x + c * v.y, v.z); }

void pose(inout vec3 p, inout vec3 n, inout vec3 col) {
    int part = int(aUv.x + 0.5);     // torso, head, left arm, right arm, left leg, right leg
    int state = int(aPose.x + 0.5);  // idle, walking, win, defeat
    float age = aPose.y;
    float seed = aPose.z;
    bool arm = part == 2 || part == 3;
    bool leg = part >= 4;
    float side = (part == 2 || part == 4) ? -1.0 : 1.0;
    float swing = 0.0;    // a limb forward about its joint
    float raise = 0.0;    // an arm out to the side and up
    float lean = 0.0;     // the upper body forward about the hips
    float nod = 0.0;      // the head forward
    float lift = 0.0;     // the whole figure up
    float breathe = 1.0;  // the upper body's height
    if (state == 1) {
        float w = (age + seed) * 2.0 * PI * 1.9;
        float s = sin(w);
        swing = leg ? 0.8 * s * side : (arm ? -0.7 * s * side : 0.0);
        raise = arm ? 0.15 : 0.0;
        lift = 0.06 * abs(cos(w));
        lean = 0.16;
    } else if (state == 2) {
        float w = (age + seed) * 2.0 * PI * 1.3;
        float hop = max(0.0, sin(w));
        lift = 0.35 * hop;
        raise = arm ? 2.5 + 0.35 * sin(w * 2.0 + side) : 0.0;
        swing = leg ? -0.4 * hop : 0.0;
        nod = -0.2;
    } else if (state == 3) {
        float k = smoothstep(0.0, 0.8, age);
        lean = 0.6 * k;
        nod = 0.5 * k;
        swing = arm ? 0.3 * k : 0.0;
        raise = arm ? 0.06 : 0.0;
        lift = -0.07 * k;
        breathe = 1.0 - 0.06 * k;
    } else {
        float w = (age + seed * 3.0) * 2.0 * PI * 0.45;
        breathe = 1.0 + 0.03 * sin(w);
        raise = arm ? 0.08 + 0.04 * sin(w) : 0.0;
        nod = 0.05 * sin(w + 1.0);
    }
    if (leg) {
        vec3 hip = vec3(0.1 * side, 0.5, 0.0);
        p = hip + tiltForward(p - hip, -swing);
        n = tiltForward(n, -swing);
    } else {
        if (arm) {
            vec3 shoulder = vec3(0.27 * side, 0.9, 0.0);
            p = shoulder + tiltSide(tiltForward(p - shoulder, -swing), raise * side);
            n = tiltSide(tiltForward(n, -swing), raise * side);
        }
        if (part == 1) {
            vec3 neck = vec3(0.0, 0.93, 0.0);
            p = neck + tiltForward(p - neck, nod);
            n = tiltForward(n, nod);
        }
        p.y = 0.5 + (p.y - 0.5) * breathe;
        vec3 waist = vec3(0.0, 0.5, 0.0);
        p = waist + tiltForward(p - waist, lean);
        n = tiltForward(n, lean);
    }
    p.y += lift;
    // Shades of the one skin colour, so the shape reads at a glance.
    if (part == 1) col = mix(col, vec3(1.0), 0.22);
    else if (leg) col *= 0.72;
    else if (arm) col *= 0.92;
}
#endif

void main() {
    vec3 p = aPosition;
    vec3 n = aNormal;
    vec4 c = aColor;
#if FIGURE
    pose(p, n, c.rgb);
    // Figures are scaled evenly: the model's own rotation turns normals.
    vNormal = mat3(aModel) * n;
#else
    // Stretched shapes (a step, the ground) keep their normals upright.
    vNormal = transpose(inverse(mat3(aModel))) * n;
#endif
    vec4 world = aModel * vec4(p, 1.0);
    vColor = c;
    vWorld = world.xyz;
    vLocal = aPosition;
    vUv = aUv;
    vLook = aLook;
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* kLitFragment = R"(
precision highp float;
in vec3 vNormal;
in vec4 vColor;
in vec3 vWorld;
in vec3 vLocal;
in vec2 vUv;
flat in vec4 vLook;
uniform vec3 uToLight;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 base = vColor.rgb;
    int pattern = int(vLook.x + 0.5);
    if (pattern == 1) {
        // Grass mown in bands across the way.
        base *= mix(0.93, 1.04, step(0.5, fract(vWorld.z / 7.0)));
    } else if (pattern == 2) {
        // Checks over the shape's own x and z.
        vec2 cell = floor((vLocal.xz + 0.5) * vLook.yz);
        base = mod(cell.x + cell.y, 2.0) < 0.5 ? vec3(0.12, 0.12, 0.15) : vec3(0.98);
    } else if (pattern == 3) {
        // The track: red and white kerbs, a white line inside them, soft
        // bands across so the speed shows.
        float a = abs(vUv.x);
        if (a > 0.92) base = mod(floor(vUv.y / 1.8), 2.0) < 0.5 ? vec3(0.95, 0.22, 0.24) : vec3(0.99);
        else if (a > 0.86 && a < 0.885) base = vec3(0.99);
        else base *= 1.0 - 0.05 * step(0.5, fract(vUv.y / 6.0));
    } else if (pattern == 4) {
        // Hazard stripes along the shape's x.
        base = mix(vec3(0.98), base, step(0.5, fract(vLocal.x * vLook.y + vLocal.y * 2.0)));
    }
    vec3 col;
    if (vLook.w < 0.0) {
        col = base;  // glows: a lit bulb
    } else {
        // Half-Lambert with a little sky from above: the side away from the
        // sun still reads as the colour, which keeps the flat, bright look.
        float h = dot(n, uToLight) * 0.5 + 0.5;
        float sky = n.y * 0.5 + 0.5;
        col = base * (0.38 + 0.52 * h + 0.14 * sky);
        // Cut stones take the light face by face.
        if (vLook.w > 0.75) col = base * (0.3 + 0.85 * max(dot(n, uToLight), 0.0) + 0.1 * sky);
        if (vLook.w > 0.0) {
            vec3 v = normalize(uEye - vWorld);
            col += vLook.w * pow(max(dot(n, normalize(uToLight + v)), 0.0), 24.0);
            col += 0.35 * vLook.w * pow(1.0 - max(dot(n, v), 0.0), 3.0);
        }
    }
    // A haze that thickens over the level's length, then, far beyond it,
    // the sky itself: the ground's far edges never show (WorldPass::haze).
    float d = distance(uEye, vWorld);
    float f = clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    float sky = smoothstep(2.0 * uFog.y, 4.0 * uFog.y, d);
    col = mix(col, uFogColor, max(0.8 * f * f, sky));
    fragColor = vec4(col, vColor.a);
}
)";

// Soft round spots on the ground (shadows) and camera-facing particles.
constexpr const char* kSpotVertex = R"(
precision highp float;
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentre;  // xyz, w: half size
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;  // kind, spin, width, unused
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
flat out int vKind;
void main() {
    int kind = int(aParams.x + 0.5);
    vec3 world;
    if (kind == 0) {
        world = aCentre.xyz + vec3(aCorner.x, 0.0, aCorner.y) * aCentre.w;
    } else {
        float s = sin(aParams.y), c = cos(aParams.y);
        vec2 r = vec2(aCorner.x * aParams.z, aCorner.y * (kind == 2 ? 0.55 : 1.0));
        r = vec2(c * r.x - s * r.y, s * r.x + c * r.y);
        world = aCentre.xyz + (uRight * r.x + uUp * r.y) * aCentre.w;
    }
    vCorner = aCorner;
    vColor = aColor;
    vKind = kind;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

constexpr const char* kSpotFragment = R"(
precision highp float;
in vec2 vCorner;
in vec4 vColor;
flat in int vKind;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = vColor.a;
    if (vKind == 0) a *= 1.0 - smoothstep(0.5, 1.0, r);        // a blob shadow
    else if (vKind == 1) a *= pow(max(0.0, 1.0 - r), 1.6);      // a spark or a glow
    // kind 2: a confetti flake, a solid little card
    if (a < 0.004) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

enum MeshId { kCube, kSphere, kQuad, kCylinder, kRibbon, kFigure, kGem, kSaw, kMeshCount };

// Patterns the fragment shader paints (Instance::look[0]).
enum Pattern { kPlain = 0, kGrass = 1, kChecks = 2, kTrack = 3, kHazard = 4 };

// How a part moves by itself (by game time), on top of its object.
enum class Spin { None, Blade, Gem };

struct Part {
    MeshId mesh;
    Mat4 local;
    // A colour of its own (alpha < 0: the material's, times the tint).
    Color color{0, 0, 0, -1};
    Vec4 look{0};  // pattern, pattern scales, gloss (negative: glows)
    Spin spin = Spin::None;
};

struct Look {
    std::vector<Part> parts;
    // Sized by the object's own box collider when it has one (the stair
    // steps grow taller up the stairs; the podium).
    bool sizeFromBox = false;
    bool figure = false;
    bool shadow = false;  // a blob shadow under it
    bool glows = false;   // a halo around it (a lit bulb)
    // As wide as the gate it stands in: the box collider on the object's
    // parent (a pair's gates are half as wide as a single one).
    bool gateFrame = false;
};

Mat4 placed(Vec3 offset, Vec3 scale, Vec3 eulerDegrees = {}) {
    Mat4 m = glm::translate(Mat4(1.0f), offset);
    if (eulerDegrees != Vec3(0)) m = m * glm::mat4_cast(vec::fromEuler(eulerDegrees));
    return glm::scale(m, scale);
}

const Color kWhite{0.97f, 0.97f, 0.99f, 1};

// Where the haze starts and where it is at its thickest over the level.
constexpr float kFogNear = 45.0f;
constexpr float kFogFar = 160.0f;

// The ground's side, world units (see the fog in kLitFragment).
constexpr float kGroundSpan = 3000.0f;

// A single gate's width, the frame's when its gate has no box.
constexpr float kGateWidth = 6.0f;

// Posts just outside the gate's width and a beam over them, opaque; the pane
// between them see-through, just behind the round panel, so the panel is
// sorted over it and keeps its own colour.
std::vector<Part> gateFrameParts(float width) {
    const float post = 0.5f * width + 0.1f;
    return {{kCylinder, placed({-post, 1.65f, 0}, {0.3f, 3.3f, 0.3f}), kWhite, {0, 0, 0, 0.2f}},
            {kCylinder, placed({post, 1.65f, 0}, {0.3f, 3.3f, 0.3f}), kWhite, {0, 0, 0, 0.2f}},
            {kCube, placed({0, 3.25f, 0}, {width + 0.5f, 0.26f, 0.26f}), kWhite, {0, 0, 0, 0.2f}},
            {kCube, placed({0, 1.55f, 0.1f}, {width - 0.1f, 3.1f, 0.04f})}};
}

const std::unordered_map<std::string, Look>& looks() {
    static const std::unordered_map<std::string, Look> table = [] {
        std::unordered_map<std::string, Look> t;
        t["cube"] = {{{kCube, Mat4(1.0f)}}};
        t["sphere"] = {{{kSphere, Mat4(1.0f)}}};
        t["quad"] = {{{kQuad, Mat4(1.0f)}}};
        t["cylinder"] = {{{kCylinder, Mat4(1.0f)}}};
        Look runner{{{kFigure, placed({}, Vec3(1.05f))}}};
        runner.figure = runner.shadow = true;
        t["runner"] = runner;
        t["cutterBar"] = {{{kCube, placed({}, {12.0f, 0.2f, 0.2f}), {0, 0, 0, -1}, {kHazard, 24, 0, 0.25f}}}};
        Look gem{{{kGem, placed({0, 0.85f, 0}, {0.75f, 0.95f, 0.75f}), {0, 0, 0, -1}, {0, 0, 0, 0.9f}, Spin::Gem}}};
        gem.shadow = true;
        t["diamond"] = gem;
        // The line itself, two posts and a checked banner over it (the checks
        // run over a shape's local x and z: the banner's z turns up).
        t["finishLine"] = {
            {{kQuad, placed({0, 0.035f, 0}, {14.0f, 1.0f, 1.2f}), {0, 0, 0, -1}, {kChecks, 28, 2, 0}},
             {kCylinder, placed({-7.2f, 1.6f, 0}, {0.3f, 3.2f, 0.3f}), kWhite},
             {kCylinder, placed({7.2f, 1.6f, 0}, {0.3f, 3.2f, 0.3f}), kWhite},
             {kCube, placed({0, 3.3f, 0}, {14.8f, 0.12f, 0.7f}, {90, 0, 0}), {0, 0, 0, -1}, {kChecks, 30, 2, 0}}}};
        // Sized to its gate when drawn (gateFrameParts).
        Look frame{gateFrameParts(kGateWidth)};
        frame.gateFrame = true;
        t["gateFrame"] = frame;
        // Far wider and longer than any level, so its edges lie beyond the
        // fog's far end and the grass meets the sky at the horizon from any
        // place and any turn of the camera.
        Look ground{{{kCube, placed({}, {kGroundSpan, 1.0f, kGroundSpan}), {0, 0, 0, -1}, {kGrass, 0, 0, 0}}}};
        t["ground"] = ground;
        Look podium{{{kCylinder, Mat4(1.0f)},
                     // A white top on it, a little inside the rim.
                     {kCylinder, placed({0, 0.5f, 0}, {0.9f, 0.04f, 0.9f}), kWhite}}};
        podium.sizeFromBox = true;
        t["podium"] = podium;
        // A spinning blade in a dark slot on the ground.
        t["saw"] = {{{kSaw, placed({0, 0.6f, 0}, Vec3(1.3f)), {0.82f, 0.84f, 0.88f, 1}, {0, 0, 0, 0.8f}, Spin::Blade},
                     {kCylinder, placed({0, 0.6f, 0}, {0.3f, 0.16f, 0.3f}, {90, 0, 0})},
                     {kCube, placed({0, 0.05f, 0}, {1.7f, 0.1f, 0.3f}), {0.25f, 0.25f, 0.3f, 1}}}};
        Look step{{{kCube, Mat4(1.0f)},
                   // A light lip along the front edge.
                   {kCube, placed({0, 0.5f, -0.5f}, {1.0f, 0.06f, 0.03f}), {1, 0.97f, 0.9f, 1}}}};
        step.sizeFromBox = true;
        t["stairStep"] = step;
        t["trackRibbon"] = {{{kRibbon, Mat4(1.0f), {0, 0, 0, -1}, {kTrack, 0, 0, 0}}}};
        Look bulb{{{kSphere, placed({0, 0.25f, 0}, Vec3(0.5f)), {0, 0, 0, -1}, {0, 0, 0, 0.6f}},
                   {kCylinder, placed({0, -1.0f, 0}, {0.1f, 2.0f, 0.1f}), {0.3f, 0.3f, 0.36f, 1}}}};
        t["bulb"] = bulb;
        return t;
    }();
    return table;
}

struct Material {
    Color color;
    float gloss = 0;  // negative: glows, unlit
};

const std::unordered_map<std::string, Material>& materials() {
    static const std::unordered_map<std::string, Material> table = {
        {"default", {{0.85f, 0.85f, 0.85f, 1}}},
        {"runner", {{1, 1, 1, 1}}},
        {"effect", {{1, 1, 1, 1}}},
        // Clear glass with no hue of its own, so a gate's panel shows in its
        // own colour and a loss never takes on a gain's.
        {"gate", {{0.93f, 0.95f, 0.98f, 0.25f}, 0.3f}},
        {"diamond", {{1, 1, 1, 1}}},
        {"trap", {{0.92f, 0.18f, 0.22f, 1}, 0.2f}},
        {"stair", {{1.0f, 0.72f, 0.25f, 1}}},
        {"finish", {{1, 1, 1, 1}}},
        {"podium", {{1.0f, 0.8f, 0.25f, 1}, 0.4f}},
        {"lightOn", {{1.0f, 0.95f, 0.55f, 1}, -1}},
        {"lightOff", {{0.42f, 0.42f, 0.5f, 1}, 0.5f}},
        {"ground", {{0.42f, 0.8f, 0.4f, 1}}},
        {"track", {{0.95f, 0.93f, 0.9f, 1}}},
    };
    return table;
}

const Material& materialOf(const std::string& name) {
    const auto& mats = materials();
    auto it = mats.find(name);
    return it != mats.end() ? it->second : mats.at("default");
}

constexpr float kRibbonHalfWidth = 4.2f;
constexpr float kRibbonLift = 0.02f;  // above the ground's top, so the two never fight

struct Instance {
    float model[16];
    float color[4];
    float look[4];
    float pose[4];
};

struct Spot {
    float centre[4];  // xyz, half size
    float color[4];
    float params[4];  // kind (0 shadow, 1 spark, 2 flake), spin, width, unused
};

void put(float* out, const Vec4& v) { std::copy_n(glm::value_ptr(v), 4, out); }

// From the object's serial, so a picture is the same from run to run.
uint32_t objectSeed(const Object& o) {
    const uint64_t v = o.serial();
    return mixHash(static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32));
}

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Confetti's colours, bright and far apart.
const std::array<Vec3, 6> kConfettiColours = {Vec3(1.0f, 0.25f, 0.35f), Vec3(1.0f, 0.8f, 0.1f),
                                              Vec3(0.2f, 0.8f, 0.35f),  Vec3(0.2f, 0.55f, 1.0f),
                                              Vec3(0.75f, 0.35f, 1.0f), Vec3(1.0f, 0.55f, 0.15f)};

}  // namespace

struct WorldPass::Impl {
    struct Mesh {
        GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
        GLsizei indexCount = 0;
    };
    struct Program {
        GLuint id = 0;
        GLint viewProjection = -1, toLight = -1, eye = -1, fogColor = -1, fog = -1, right = -1, up = -1;
        void locate() {
            viewProjection = glGetUniformLocation(id, "uViewProjection");
            toLight = glGetUniformLocation(id, "uToLight");
            eye = glGetUniformLocation(id, "uEye");
            fogColor = glGetUniformLocation(id, "uFogColor");
            fog = glGetUniformLocation(id, "uFog");
            right = glGetUniformLocation(id, "uRight");
            up = glGetUniformLocation(id, "uUp");
        }
    };
    Program lit, figure, spot;
    Mesh meshes[kMeshCount];
    Mesh spotMesh;
    GLuint spotInstances = 0;

    // Kept from frame to frame so their storage is reused.
    std::vector<Instance> opaque[kMeshCount];
    struct SeeThrough {
        float depth;
        MeshId mesh;
        Instance inst;
    };
    std::vector<SeeThrough> seeThrough;
    std::vector<Spot> shadows, particles;

    // Effects by object, aged from the frame the pass first saw them live.
    struct Effect {
        Ref<Object> object;
        double firstSeen;
        uint32_t seed;
        uint64_t seenInFrame;
    };
    std::unordered_map<const Object*, Effect> effects;
    uint32_t effectSerial = 0;
    uint64_t frame = 0;
    double time = 0;

    // The track's ribbon. A track does not change during play, so it is
    // sampled and uploaded again only for another track or a moved one.
    Ref<TrackSpline> ribbonSpline;
    Mat4 ribbonPlace{0.0f};
    std::size_t ribbonPoints = 0;

    static void upload(Mesh& m, const MeshData& d, GLenum usage) {
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(Vertex)), d.vertices.data(),
                     usage);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)),
                     d.indices.data(), usage);
        m.indexCount = static_cast<GLsizei>(d.indices.size());
    }

    static void attribute(GLuint index, GLint size, GLsizei stride, std::size_t offset, bool perInstance) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        glVertexAttribDivisor(index, perInstance ? 1 : 0);
    }

    static void make(Mesh& m, const MeshData& d, GLenum usage) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vertices);
        glGenBuffers(1, &m.indices);
        glGenBuffers(1, &m.instances);
        upload(m, d, usage);
        attribute(0, 3, sizeof(Vertex), offsetof(Vertex, p), false);
        attribute(1, 3, sizeof(Vertex), offsetof(Vertex, n), false);
        attribute(9, 2, sizeof(Vertex), offsetof(Vertex, uv), false);
        glBindBuffer(GL_ARRAY_BUFFER, m.instances);
        for (GLuint col = 0; col < 4; ++col)
            attribute(2 + col, 4, sizeof(Instance), offsetof(Instance, model) + col * 4 * sizeof(float), true);
        attribute(6, 4, sizeof(Instance), offsetof(Instance, color), true);
        attribute(7, 4, sizeof(Instance), offsetof(Instance, look), true);
        attribute(8, 4, sizeof(Instance), offsetof(Instance, pose), true);
        glBindVertexArray(0);
    }

    Impl() {
        lit.id = linkProgram(kLitVertex, kLitFragment, "#define FIGURE 0\n", "world");
        figure.id = linkProgram(kLitVertex, kLitFragment, "#define FIGURE 1\n", "figure");
        spot.id = linkProgram(kSpotVertex, kSpotFragment, "", "particle");
        lit.locate();
        figure.locate();
        spot.locate();
        make(meshes[kCube], makeCube(), GL_STATIC_DRAW);
        make(meshes[kSphere], makeSphere(), GL_STATIC_DRAW);
        make(meshes[kQuad], makeQuad(), GL_STATIC_DRAW);
        make(meshes[kCylinder], makeCylinder(20), GL_STATIC_DRAW);
        make(meshes[kRibbon], MeshData{}, GL_DYNAMIC_DRAW);
        make(meshes[kFigure], makeFigure(), GL_STATIC_DRAW);
        make(meshes[kGem], makeGem(), GL_STATIC_DRAW);
        make(meshes[kSaw], makeSawBlade(), GL_STATIC_DRAW);

        // The spot quad: four corners, and the instances' centres, colours
        // and kinds.
        const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
        const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
        glGenVertexArrays(1, &spotMesh.vao);
        glGenBuffers(1, &spotMesh.vertices);
        glGenBuffers(1, &spotMesh.indices);
        glGenBuffers(1, &spotInstances);
        glBindVertexArray(spotMesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, spotMesh.vertices);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        attribute(0, 2, 2 * sizeof(float), 0, false);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spotMesh.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        spotMesh.indexCount = 6;
        glBindBuffer(GL_ARRAY_BUFFER, spotInstances);
        attribute(1, 4, sizeof(Spot), offsetof(Spot, centre), true);
        attribute(2, 4, sizeof(Spot), offsetof(Spot, color), true);
        attribute(3, 4, sizeof(Spot), offsetof(Spot, params), true);
        glBindVertexArray(0);
    }

    ~Impl() {
        for (Mesh& m : meshes) {
            GLuint buffers[3] = {m.vertices, m.indices, m.instances};
            glDeleteBuffers(3, buffers);
            glDeleteVertexArrays(1, &m.vao);
        }
        GLuint buffers[3] = {spotMesh.vertices, spotMesh.indices, spotInstances};
        glDeleteBuffers(3, buffers);
        glDeleteVertexArrays(1, &spotMesh.vao);
        glDeleteProgram(lit.id);
        glDeleteProgram(figure.id);
        glDeleteProgram(spot.id);
    }

    void addShadow(const Vec3& at, float radius, float alpha) {
        Spot s{};
        put(s.centre, Vec4(at + Vec3(0, 0.045f, 0), radius));
        put(s.color, Vec4(0.05f, 0.08f, 0.18f, alpha));
        put(s.params, Vec4(0, 0, 1, 0));
        shadows.push_back(s);
    }

    void addParticle(const Vec3& at, float halfSize, const Vec3& rgb, float alpha, float kind, float spin,
                     float width) {
        Spot s{};
        put(s.centre, Vec4(at, halfSize));
        put(s.color, Vec4(rgb, alpha));
        put(s.params, Vec4(kind, spin, width, 0));
        particles.push_back(s);
    }

    void addEffect(Object& o, const MeshRenderer& mr, bool confetti) {
        auto [it, fresh] = effects.try_emplace(&o);
        Effect& e = it->second;
        // A stale entry under a reused address is a new effect.
        if (fresh || e.object.get() != &o) e = {Ref<Object>(&o), time, mixHash(++effectSerial, 0x2545f491u), frame};
        e.seenInFrame = frame;
        const auto age = static_cast<float>(time - e.firstSeen);
        const Color c = times(materialOf(mr.material).color, mr.tint);
        const Mat4& place = o.localToWorld();
        if (confetti) {
            for (int i = 0; i < kConfettiFlakes; ++i) {
                const Particle p = confettiFlake(e.seed, i, age);
                if (p.alpha <= 0) continue;
                const Vec3 at(place * Vec4(p.offset, 1));
                const Vec3 rgb = kConfettiColours[static_cast<std::size_t>(p.hue * kConfettiColours.size()) %
                                                  kConfettiColours.size()];
                addParticle(at, p.size, rgb * (0.8f + 0.2f * std::abs(p.flip)), p.alpha, 2, p.spin,
                            std::max(0.15f, std::abs(p.flip)));
            }
            return;
        }
        const Vec3 origin(place[3]);
        // A quick flash at the heart of the burst, then the spray.
        if (age < 0.25f) {
            const float k = age / 0.25f;
            addParticle(origin, 0.5f + 0.9f * k, Vec3(1.0f) * 0.6f + 0.4f * Vec3(c.r, c.g, c.b), 0.8f * (1 - k), 1, 0,
                        1);
        }
        for (int i = 0; i < kBurstParticles; ++i) {
            const Particle p = burstParticle(e.seed, i, age);
            if (p.alpha <= 0) continue;
            // Most take the effect's colour; some are lighter, a few white.
            const Vec3 tint(c.r, c.g, c.b);
            const Vec3 rgb = p.hue < 0.15f ? Vec3(1.0f) : glm::mix(tint, Vec3(1.0f), 0.35f * p.hue);
            const bool card = i % 3 == 0;
            addParticle(origin + p.offset, card ? p.size * 0.7f : p.size, rgb, p.alpha, card ? 2.0f : 1.0f, p.spin, 1);
        }
    }
};

float WorldPass::haze(float distance) {
    const float f = std::clamp((distance - kFogNear) / (kFogFar - kFogNear), 0.0f, 1.0f);
    const float t = std::clamp((distance - 2 * kFogFar) / (2 * kFogFar), 0.0f, 1.0f);
    return std::max(0.8f * f * f, t * t * (3 - 2 * t));
}

WorldPass::WorldPass() : impl_(std::make_unique<Impl>()) {}
WorldPass::~WorldPass() = default;

void WorldPass::begin(double time) {
    Impl& d = *impl_;
    for (auto& list : d.opaque) list.clear();
    d.seeThrough.clear();
    d.shadows.clear();
    d.particles.clear();
    d.time = time;
    ++d.frame;
}

void WorldPass::add(Object& o, const MeshRenderer& mr, const Animator* inner, const Animator* outer) {
    Impl& d = *impl_;
    if (mr.mesh == "burst" || mr.mesh == "confetti") {
        d.addEffect(o, mr, mr.mesh == "confetti");
        return;
    }
    const auto& table = looks();
    auto found = table.find(mr.mesh);
    const Look& look = found != table.end() ? found->second : table.at("cube");
    const Material& mat = materialOf(mr.material);
    const Color c = times(mat.color, mr.tint);

    Mat4 place = o.localToWorld();
    if (look.sizeFromBox)
        if (auto* box = o.getComponent<BoxCollider>()) place = place * placed(box->center, box->size);

    Vec4 pose(0);
    if (look.figure) {
        // The latest request wins between the runner's own animator and its
        // crowd's; on a tie (neither asked yet) the crowd's, so a waiting
        // crowd stands.
        const Animator* a = inner;
        if (outer && (!a || outer->stateTime() >= a->stateTime())) a = outer;
        const uint32_t seed = objectSeed(o);
        const float age = a ? static_cast<float>(d.time - a->stateTime()) : static_cast<float>(d.time);
        pose = Vec4(static_cast<float>(a ? poseOf(a->state()) : Pose::Idle), age, unitFloat(seed) * 4.0f, 0);
    }

    const std::vector<Part>* parts = &look.parts;
    std::vector<Part> sized;
    if (look.gateFrame) {
        const BoxCollider* box = o.parent() ? o.parent()->getComponent<BoxCollider>() : nullptr;
        if (box && box->size.x > 0 && box->size.x != kGateWidth) {
            sized = gateFrameParts(box->size.x);
            parts = &sized;
        }
    }
    for (const Part& part : *parts) {
        Mat4 model = place * part.local;
        if (part.spin == Spin::Blade) {
            model = model *
                    glm::rotate(Mat4(1.0f), static_cast<float>(std::fmod(d.time * 9.0, 6.283185307)), Vec3(0, 0, 1));
        } else if (part.spin == Spin::Gem) {
            const float phase = unitFloat(objectSeed(o)) * 6.2832f;
            const auto t = static_cast<float>(std::fmod(d.time, 1000.0));
            model = place * glm::translate(Mat4(1.0f), Vec3(0, 0.14f * std::sin(2.4f * t + phase), 0)) *
                    glm::rotate(Mat4(1.0f), 1.6f * t + phase, Vec3(0, 1, 0)) * part.local;
        }
        Instance inst{};
        std::copy_n(glm::value_ptr(model), 16, inst.model);
        const Color pc = part.color.a < 0 ? c : part.color;
        put(inst.color, Vec4(pc.r, pc.g, pc.b, pc.a));
        Vec4 lk = part.look;
        if (lk.w == 0) lk.w = mat.gloss;
        put(inst.look, lk);
        put(inst.pose, pose);
        if (part.mesh == kRibbon) {
            if (auto* spline = o.getComponent<TrackSpline>()) {
                d.ribbonSpline = Ref<TrackSpline>(spline);
                std::copy_n(glm::value_ptr(Mat4(1.0f)), 16, inst.model);
                d.opaque[kRibbon].push_back(inst);
            }
            continue;
        }
        if (pc.a < 0.999f)
            d.seeThrough.push_back({0, part.mesh, inst});
        else
            d.opaque[part.mesh].push_back(inst);
    }
    if (look.shadow) {
        const Vec3 at(place[3]);
        const float scale = glm::length(Vec3(place[0]));
        d.addShadow(at, (look.figure ? 0.5f : 0.55f) * scale, look.figure ? 0.45f : 0.35f);
    }
    if (mr.material == "lightOn") {
        const Vec3 at(place * Vec4(0, 0.25f, 0, 1));
        d.addParticle(at, 1.1f, Vec3(c.r, c.g, c.b), 0.55f, 1, 0, 1);
    }
}

void WorldPass::add(Object& o, const SpriteRenderer& sr) {
    Impl& d = *impl_;
    // A sprite stands upright, facing along the object's z.
    const bool round = sr.sprite != "square";
    const Mat4 local =
        round ? placed({}, {sr.size.x, 0.04f, sr.size.y}, {90, 0, 0}) : placed({}, {sr.size.x, sr.size.y, 0.04f});
    Instance inst{};
    std::copy_n(glm::value_ptr(o.localToWorld() * local), 16, inst.model);
    put(inst.color, Vec4(sr.color.r, sr.color.g, sr.color.b, sr.color.a));
    // No highlight: the panel's colour is the gate's sign, to be read at once.
    put(inst.look, Vec4(0));
    const MeshId mesh = round ? kCylinder : kCube;
    if (sr.color.a < 0.999f)
        d.seeThrough.push_back({0, mesh, inst});
    else
        d.opaque[mesh].push_back(inst);
}

void WorldPass::draw(const Camera& camera, int& drawCalls, int& instances) {
    Impl& d = *impl_;
    // Effects not seen this frame (ended, hidden or destroyed) are forgotten.
    for (auto it = d.effects.begin(); it != d.effects.end();) {
        if (it->second.seenInFrame != d.frame || !it->second.object)
            it = d.effects.erase(it);
        else
            ++it;
    }

    if (TrackSpline* spline = d.ribbonSpline.get(); spline && !d.opaque[kRibbon].empty()) {
        const Mat4& place = spline->object().localToWorld();
        const std::size_t points = spline->controlPoints.size();
        if (d.ribbonPlace != place || d.ribbonPoints != points || d.meshes[kRibbon].indexCount == 0) {
            d.ribbonPlace = place;
            d.ribbonPoints = points;
            const auto path = spline->samplePath(std::max(2, spline->segmentCount() * 24));
            Impl::upload(d.meshes[kRibbon], makeRibbon(path, kRibbonHalfWidth, kRibbonLift), GL_DYNAMIC_DRAW);
        }
    }

    const Mat4 view = camera.viewMatrix();
    const Mat4 vp = camera.projectionMatrix() * view;
    const Vec3 eye = camera.object().position();
    const Vec3 toLight = glm::normalize(Vec3(0.35f, 1.0f, -0.55f));
    const Color bg = camera.background;
    // The view's rows are the camera's axes in the world.
    const Vec3 right(view[0][0], view[1][0], view[2][0]);
    const Vec3 up(view[0][1], view[1][1], view[2][1]);

    auto useLit = [&](const Impl::Program& p) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(vp));
        glUniform3f(p.toLight, toLight.x, toLight.y, toLight.z);
        glUniform3f(p.eye, eye.x, eye.y, eye.z);
        glUniform3f(p.fogColor, bg.r, bg.g, bg.b);
        glUniform2f(p.fog, kFogNear, kFogFar);
    };
    auto drawInstances = [&](MeshId mesh, const Instance* first, std::size_t count) {
        Impl::Mesh& m = d.meshes[mesh];
        if (m.indexCount == 0 || count == 0) return;
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.instances);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(Instance)), first, GL_STREAM_DRAW);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
        ++drawCalls;
        instances += static_cast<int>(count);
    };
    auto drawSpots = [&](const std::vector<Spot>& spots) {
        if (spots.empty()) return;
        glUseProgram(d.spot.id);
        glUniformMatrix4fv(d.spot.viewProjection, 1, GL_FALSE, glm::value_ptr(vp));
        glUniform3f(d.spot.right, right.x, right.y, right.z);
        glUniform3f(d.spot.up, up.x, up.y, up.z);
        glBindVertexArray(d.spotMesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, d.spotInstances);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spots.size() * sizeof(Spot)), spots.data(),
                     GL_STREAM_DRAW);
        glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(spots.size()));
        ++drawCalls;
        instances += static_cast<int>(spots.size());
    };

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // The view is left-handed (lookAtLH) and so is GL's clip space after the
    // projection, so the world-to-screen map keeps orientation: a face whose
    // cross product points out of its shape (how every mesh here is wound)
    // faces the camera when it goes round clockwise on the screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);

    useLit(d.lit);
    for (int mesh = 0; mesh < kMeshCount; ++mesh)
        if (mesh != kFigure) drawInstances(static_cast<MeshId>(mesh), d.opaque[mesh].data(), d.opaque[mesh].size());
    if (!d.opaque[kFigure].empty()) {
        useLit(d.figure);
        drawInstances(kFigure, d.opaque[kFigure].data(), d.opaque[kFigure].size());
    }

    // Blended from here on, reading depth but not writing it.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawSpots(d.shadows);

    // See-through models from the back to the front, one call per run of
    // one mesh; their back faces are culled so a pane is one layer.
    if (!d.seeThrough.empty()) {
        for (auto& s : d.seeThrough) {
            const Vec4 at = view * Vec4(s.inst.model[12], s.inst.model[13], s.inst.model[14], 1);
            s.depth = at.z;
        }
        std::stable_sort(d.seeThrough.begin(), d.seeThrough.end(),
                         [](const Impl::SeeThrough& a, const Impl::SeeThrough& b) { return a.depth > b.depth; });
        glEnable(GL_CULL_FACE);
        useLit(d.lit);
        std::vector<Instance> run;
        for (std::size_t i = 0; i < d.seeThrough.size();) {
            std::size_t j = i;
            run.clear();
            while (j < d.seeThrough.size() && d.seeThrough[j].mesh == d.seeThrough[i].mesh)
                run.push_back(d.seeThrough[j++].inst);
            drawInstances(d.seeThrough[i].mesh, run.data(), run.size());
            i = j;
        }
        glDisable(GL_CULL_FACE);
    }

    drawSpots(d.particles);

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace throng
