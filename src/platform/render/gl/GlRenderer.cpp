#include "platform/render/gl/GlRenderer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/spline/TrackSpline.h"

// A tiny public-domain bitmap font made of quads: world text needs no atlas.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

namespace throng {

namespace {

// The shaders keep to what GLSL ES 3.0 and GLSL 3.30 share, so the phone
// build only swaps the version line.
#ifdef THRONG_GLES
constexpr const char* kVersion = "#version 300 es\n";
#else
constexpr const char* kVersion = "#version 330 core\n";
#endif

constexpr const char* kVertexShader = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    // Stretched shapes (a step, the ground) keep their normals upright.
    vNormal = transpose(inverse(mat3(aModel))) * aNormal;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* kFragmentShader = R"(
precision highp float;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uToLight;
out vec4 fragColor;
void main() {
    // Half-Lambert: the side away from the sun still reads as the colour,
    // which keeps the flat, bright look.
    float h = dot(normalize(vNormal), uToLight) * 0.5 + 0.5;
    fragColor = vec4(vColor.rgb * (0.45 + 0.55 * h), vColor.a);
}
)";

struct Vertex {
    float p[3];
    float n[3];
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    void add(Vec3 p, Vec3 n) { vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}}); }
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { indices.insert(indices.end(), {a, b, c, a, c, d}); }
};

// Centred unit shapes: a cube, a sphere of diameter 1, a quad in the ground
// plane facing up, a cylinder along y of diameter 1 and height 1.
MeshData makeCube() {
    MeshData m;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 v = glm::cross(n, u);
        const auto base = static_cast<uint32_t>(m.vertices.size());
        m.add(0.5f * (n - u - v), n);
        m.add(0.5f * (n + u - v), n);
        m.add(0.5f * (n + u + v), n);
        m.add(0.5f * (n - u + v), n);
        m.quad(base, base + 1, base + 2, base + 3);
    }
    return m;
}

MeshData makeSphere(int slices = 12, int stacks = 8) {
    MeshData m;
    for (int i = 0; i <= stacks; ++i) {
        const float phi = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(stacks);
        for (int j = 0; j <= slices; ++j) {
            const float theta = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(slices);
            const Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            m.add(0.5f * n, n);
        }
    }
    const auto row = static_cast<uint32_t>(slices + 1);
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const auto a = static_cast<uint32_t>(i) * row + static_cast<uint32_t>(j);
            m.quad(a, a + 1, a + row + 1, a + row);
        }
    return m;
}

MeshData makeQuad() {
    MeshData m;
    const Vec3 up(0, 1, 0);
    m.add({-0.5f, 0, -0.5f}, up);
    m.add({0.5f, 0, -0.5f}, up);
    m.add({0.5f, 0, 0.5f}, up);
    m.add({-0.5f, 0, 0.5f}, up);
    m.quad(0, 1, 2, 3);
    return m;
}

MeshData makeCylinder(int sides = 16) {
    MeshData m;
    for (int j = 0; j <= sides; ++j) {
        const float a = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(sides);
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
            const float a = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(sides);
            m.add({0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n);
        }
        for (uint32_t j = 0; j < static_cast<uint32_t>(sides); ++j)
            m.indices.insert(m.indices.end(), {centre, centre + 1 + j, centre + 2 + j});
    }
    return m;
}

enum Shape { kCube, kSphere, kQuad, kCylinder, kRibbon, kText, kShapeCount };

// What a content mesh name draws: a shape, stretched and lifted to the size
// the scenes' colliders give the object.
struct MeshPart {
    Shape shape;
    Mat4 local;
};
struct MeshLook {
    Shape shape;
    Mat4 local;
    std::vector<MeshPart> more = {};  // further parts (a runner's head)
};

Mat4 placed(Vec3 offset, Vec3 scale, Vec3 eulerDegrees = {}) {
    Mat4 m = glm::translate(Mat4(1.0f), offset);
    if (eulerDegrees != Vec3(0)) m = m * glm::mat4_cast(vec::fromEuler(eulerDegrees));
    return glm::scale(m, scale);
}

const std::unordered_map<std::string, MeshLook>& meshLooks() {
    static const std::unordered_map<std::string, MeshLook> looks = {
        {"cube", {kCube, Mat4(1.0f)}},
        {"sphere", {kSphere, Mat4(1.0f)}},
        {"quad", {kQuad, Mat4(1.0f)}},
        {"cylinder", {kCylinder, Mat4(1.0f)}},
        {"runner", {kCylinder, placed({0, 0.45f, 0}, {0.5f, 0.9f, 0.5f}), {{kSphere, placed({0, 1.15f, 0}, Vec3(0.5f))}}}},
        {"burst", {kSphere, placed({}, Vec3(0.6f))}},
        {"confetti", {kCube, placed({}, Vec3(0.25f))}},
        {"cutterBar", {kCube, placed({}, {12.0f, 0.2f, 0.2f})}},
        {"diamond", {kSphere, placed({0, 0.8f, 0}, {0.6f, 0.9f, 0.6f})}},
        {"finishLine", {kQuad, placed({0, 0.03f, 0}, {14.0f, 1.0f, 1.0f})}},
        {"gateFrame", {kCube, placed({0, 1.5f, 0}, {6.0f, 3.0f, 0.15f})}},
        // Far longer than any level, so the world never ends at the edge of view.
        {"ground", {kCube, placed({}, {80.0f, 1.0f, 800.0f})}},
        {"podium", {kCylinder, placed({0, 1.5f, 0}, {8.0f, 3.0f, 6.0f})}},
        {"saw", {kCylinder, placed({0, 0.6f, 0}, {1.2f, 0.15f, 1.2f}, {90, 0, 0})}},
        {"stairStep", {kCube, placed({0, 0.125f, 0}, {12.0f, 0.25f, 3.0f})}},
        {"trackRibbon", {kRibbon, Mat4(1.0f)}},
        {"bulb", {kSphere, placed({0, 0.25f, 0}, Vec3(0.5f))}},
    };
    return looks;
}

const std::unordered_map<std::string, Color>& materials() {
    static const std::unordered_map<std::string, Color> table = {
        {"default", {0.85f, 0.85f, 0.85f, 1}},
        {"runner", {1, 1, 1, 1}},
        {"effect", {1, 1, 0.85f, 1}},
        {"gate", {0.45f, 0.8f, 1.0f, 0.35f}},
        {"diamond", {1, 1, 1, 1}},
        {"trap", {0.95f, 0.2f, 0.25f, 1}},
        {"stair", {1.0f, 0.72f, 0.25f, 1}},
        {"finish", {1, 1, 1, 1}},
        {"podium", {1.0f, 0.85f, 0.3f, 1}},
        {"lightOn", {1.0f, 0.97f, 0.55f, 1}},
        {"lightOff", {0.35f, 0.35f, 0.42f, 1}},
        {"ground", {0.45f, 0.78f, 0.42f, 1}},
        {"track", {0.88f, 0.72f, 1.0f, 1}},
    };
    return table;
}

constexpr float kRibbonHalfWidth = 4.0f;
constexpr float kRibbonLift = 0.02f;  // above the ground's top, so the two never fight

struct Instance {
    float model[16];
    float color[4];
};

GLuint compile(GLenum kind, const char* body) {
    const GLuint s = glCreateShader(kind);
    const char* parts[2] = {kVersion, body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[1024];
        glGetShaderInfoLog(s, sizeof text, nullptr, text);
        log().error("render: shader: {}", text);
    }
    return s;
}

}  // namespace

struct GlRenderer::Gl {
    struct Mesh {
        GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
        GLsizei indexCount = 0;
    };
    GLuint program = 0;
    GLint viewProjection = -1, toLight = -1;
    Mesh meshes[kShapeCount];
    // Kept from frame to frame so the batches' storage is reused.
    std::map<std::pair<int, std::string>, std::vector<Instance>> groups;
    // The track's ribbon. A track does not change during play, so it is
    // sampled and uploaded again only for another track or a moved one.
    Ref<TrackSpline> ribbonSpline;
    Mat4 ribbonPlace{0.0f};
    std::size_t ribbonPoints = 0;

    void upload(Mesh& m, const MeshData& d, GLenum usage) {
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(Vertex)), d.vertices.data(), usage);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)), d.indices.data(),
                     usage);
        m.indexCount = static_cast<GLsizei>(d.indices.size());
    }

    void make(Mesh& m, const MeshData& d, GLenum usage) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vertices);
        glGenBuffers(1, &m.indices);
        glGenBuffers(1, &m.instances);
        upload(m, d, usage);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, p)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, n)));
        glBindBuffer(GL_ARRAY_BUFFER, m.instances);
        for (GLuint col = 0; col < 4; ++col) {
            glEnableVertexAttribArray(2 + col);
            glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(offsetof(Instance, model) + col * 4 * sizeof(float)));
            glVertexAttribDivisor(2 + col, 1);
        }
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, color)));
        glVertexAttribDivisor(6, 1);
        glBindVertexArray(0);
    }

    Gl() {
        program = glCreateProgram();
        const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char text[1024];
            glGetProgramInfoLog(program, sizeof text, nullptr, text);
            log().error("render: shader program: {}", text);
        }
        glDeleteShader(vs);
        glDeleteShader(fs);
        viewProjection = glGetUniformLocation(program, "uViewProjection");
        toLight = glGetUniformLocation(program, "uToLight");
        make(meshes[kCube], makeCube(), GL_STATIC_DRAW);
        make(meshes[kSphere], makeSphere(), GL_STATIC_DRAW);
        make(meshes[kQuad], makeQuad(), GL_STATIC_DRAW);
        make(meshes[kCylinder], makeCylinder(), GL_STATIC_DRAW);
        make(meshes[kRibbon], MeshData{}, GL_DYNAMIC_DRAW);
        make(meshes[kText], MeshData{}, GL_DYNAMIC_DRAW);
    }

    ~Gl() {
        for (Mesh& m : meshes) {
            GLuint buffers[3] = {m.vertices, m.indices, m.instances};
            glDeleteBuffers(3, buffers);
            glDeleteVertexArrays(1, &m.vao);
        }
        glDeleteProgram(program);
    }
};

GlRenderer::GlRenderer(World& world) : world_(world), gl_(std::make_unique<Gl>()) {}
GlRenderer::~GlRenderer() = default;

void GlRenderer::setViewport(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

namespace {

struct Label {
    Mat4 world;
    std::string text;
    Color color;
    float size;
};

struct Frame {
    // By shape, then material: each non-empty entry becomes one draw call.
    explicit Frame(std::map<std::pair<int, std::string>, std::vector<Instance>>& g) : groups(g) {
        for (auto& [key, list] : groups) list.clear();
    }
    Camera* camera = nullptr;
    std::vector<Label> labels;
    std::map<std::pair<int, std::string>, std::vector<Instance>>& groups;
    TrackSpline* ribbon = nullptr;  // the track shown as a ribbon, if any

    void add(Shape shape, const std::string& material, const Mat4& model, Color c) {
        Instance inst{};
        std::copy_n(glm::value_ptr(model), 16, inst.model);
        inst.color[0] = c.r;
        inst.color[1] = c.g;
        inst.color[2] = c.b;
        inst.color[3] = c.a;
        groups[{shape, material}].push_back(inst);
    }

    void collect(Object& o) {
        // The interface is laid out in screen pixels, not drawn in the world.
        if (!o.activeInHierarchy() || o.getComponent<Canvas>()) return;
        for (const auto& comp : o.components()) {
            if (!comp->enabled()) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(comp.get())) {
                const auto& looks = meshLooks();
                auto look = looks.find(mr->mesh);
                const MeshLook& l = look != looks.end() ? look->second : looks.at("cube");
                const auto& mats = materials();
                auto mat = mats.find(mr->material);
                const Color base = mat != mats.end() ? mat->second : mats.at("default");
                const Color c{base.r * mr->tint.r, base.g * mr->tint.g, base.b * mr->tint.b, base.a * mr->tint.a};
                if (l.shape == kRibbon) {
                    if (auto* spline = o.getComponent<TrackSpline>()) {
                        ribbon = spline;
                        add(kRibbon, mr->material, Mat4(1.0f), c);
                    }
                    continue;
                }
                add(l.shape, mr->material, o.localToWorld() * l.local, c);
                for (const MeshPart& part : l.more) add(part.shape, mr->material, o.localToWorld() * part.local, c);
            } else if (auto* sr = dynamic_cast<SpriteRenderer*>(comp.get())) {
                // A sprite stands upright, facing along the object's z.
                const bool round = sr->sprite != "square";
                const Mat4 local = round ? placed({}, {sr->size.x, 0.05f, sr->size.y}, {90, 0, 0})
                                         : placed({}, {sr->size.x, sr->size.y, 0.05f});
                add(round ? kCylinder : kCube, "sprite", o.localToWorld() * local, sr->color);
            } else if (auto* tl = dynamic_cast<TextLabel*>(comp.get())) {
                if (!tl->text.empty()) labels.push_back({o.localToWorld(), tl->text, tl->color, tl->size});
            } else if (!camera) {
                if (auto* cam = dynamic_cast<Camera*>(comp.get())) camera = cam;
            }
        }
        for (Object* child : o.children()) collect(*child);
    }
};

MeshData ribbonMesh(const std::vector<Vec3>& path) {
    MeshData m;
    const Vec3 up(0, 1, 0);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Vec3 ahead = path[std::min(i + 1, path.size() - 1)] - path[i > 0 ? i - 1 : 0];
        Vec3 side = glm::cross(up, ahead);
        side = glm::length(side) > 1e-6f ? glm::normalize(side) : Vec3(1, 0, 0);
        const Vec3 p = path[i] + Vec3(0, kRibbonLift, 0);
        m.add(p - side * kRibbonHalfWidth, up);
        m.add(p + side * kRibbonHalfWidth, up);
        if (i > 0) {
            const auto a = static_cast<uint32_t>(2 * (i - 1));
            m.quad(a, a + 1, a + 3, a + 2);
        }
    }
    return m;
}

// The labels' letters as one mesh, the labels of one colour side by side
// in it, so each colour is one draw call.
struct TextMesh {
    MeshData data;
    std::vector<std::pair<Color, std::pair<uint32_t, uint32_t>>> ranges;  // colour, first index, count
};

TextMesh textMesh(std::vector<Label> labels, const Vec3& eye) {
    std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) {
        return std::tie(a.color.r, a.color.g, a.color.b, a.color.a) < std::tie(b.color.r, b.color.g, b.color.b, b.color.a);
    });
    TextMesh t;
    std::vector<char> buffer;
    for (const Label& l : labels) {
        std::string text = l.text;
        buffer.resize(text.size() * 270 + 64);
        const int quads = stb_easy_font_print(0, 0, text.data(), nullptr, buffer.data(), static_cast<int>(buffer.size()));
        // The font's capitals are 7 units high; its y grows downwards. Centred
        // on the object, facing its -z, which is where the camera looks from.
        const float scale = l.size / 7.0f;
        const float halfWidth = 0.5f * static_cast<float>(stb_easy_font_width(text.data()));
        Vec3 normal = glm::normalize(Vec3(l.world * Vec4(0, 0, -1, 0)));
        // A label turned away (an opponent's count, facing its runner's way)
        // is read from behind: mirror it so it still reads left to right.
        const bool behind = glm::dot(normal, eye - Vec3(l.world[3])) < 0;
        const float across = behind ? -scale : scale;
        if (behind) normal = -normal;
        const auto first = static_cast<uint32_t>(t.data.indices.size());
        for (int q = 0; q < quads; ++q) {
            const auto base = static_cast<uint32_t>(t.data.vertices.size());
            for (int v = 0; v < 4; ++v) {
                const float* xy = reinterpret_cast<const float*>(buffer.data() + 16 * (4 * q + v));
                const Vec3 local((xy[0] - halfWidth) * across, (3.5f - xy[1]) * scale, 0);
                t.data.add(Vec3(l.world * Vec4(local, 1)), normal);
            }
            t.data.quad(base, base + 1, base + 2, base + 3);
        }
        const auto count = static_cast<uint32_t>(t.data.indices.size()) - first;
        if (!t.ranges.empty() && t.ranges.back().first == l.color) t.ranges.back().second.second += count;
        else t.ranges.push_back({l.color, {first, count}});
    }
    return t;
}

}  // namespace

void GlRenderer::draw() {
    Frame f(gl_->groups);
    for (Scene* s : world_.scenes())
        for (Object* root : s->roots) f.collect(*root);

    const Color bg = f.camera ? f.camera->background : Color{0.55f, 0.8f, 0.95f, 1};
    glViewport(0, 0, width_, height_);
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawCalls_ = 0;
    instances_ = 0;
    if (!f.camera) return;

    if (TrackSpline* spline = f.ribbon) {
        const Mat4& place = spline->object().localToWorld();
        const std::size_t points = spline->controlPoints.size();
        if (gl_->ribbonSpline.get() != spline || gl_->ribbonPlace != place || gl_->ribbonPoints != points) {
            gl_->ribbonSpline = Ref<TrackSpline>(spline);
            gl_->ribbonPlace = place;
            gl_->ribbonPoints = points;
            const auto path = spline->samplePath(std::max(2, spline->segmentCount() * 24));
            gl_->upload(gl_->meshes[kRibbon], ribbonMesh(path), GL_DYNAMIC_DRAW);
        }
    }

    glEnable(GL_DEPTH_TEST);
    // Both handednesses meet here (a left-handed view on GL's clip space), so
    // faces are not culled; the closed shapes hide their backs by depth.
    glDisable(GL_CULL_FACE);
    glUseProgram(gl_->program);
    const Mat4 vp = f.camera->projectionMatrix() * f.camera->viewMatrix();
    glUniformMatrix4fv(gl_->viewProjection, 1, GL_FALSE, glm::value_ptr(vp));
    const Vec3 toLight = glm::normalize(Vec3(0.35f, 1.0f, -0.55f));
    glUniform3f(gl_->toLight, toLight.x, toLight.y, toLight.z);

    // Opaque groups first; see-through ones (the gates) after, over them.
    for (int pass = 0; pass < 2; ++pass) {
        const bool blended = pass == 1;
        if (blended) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        for (const auto& [key, list] : f.groups) {
            if (list.empty()) continue;
            const bool seeThrough = std::any_of(list.begin(), list.end(), [](const Instance& i) { return i.color[3] < 0.999f; });
            if (seeThrough != blended) continue;
            Gl::Mesh& m = gl_->meshes[key.first];
            if (m.indexCount == 0) continue;
            glBindVertexArray(m.vao);
            glBindBuffer(GL_ARRAY_BUFFER, m.instances);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(Instance)), list.data(), GL_STREAM_DRAW);
            glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(list.size()));
            ++drawCalls_;
            instances_ += static_cast<int>(list.size());
        }
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    if (!f.labels.empty()) {
        const TextMesh text = textMesh(std::move(f.labels), f.camera->object().position());
        Gl::Mesh& m = gl_->meshes[kText];
        gl_->upload(m, text.data, GL_DYNAMIC_DRAW);
        for (const auto& [color, range] : text.ranges) {
            Instance inst{};
            std::copy_n(glm::value_ptr(Mat4(1.0f)), 16, inst.model);
            inst.color[0] = color.r;
            inst.color[1] = color.g;
            inst.color[2] = color.b;
            inst.color[3] = color.a;
            glBindBuffer(GL_ARRAY_BUFFER, m.instances);
            glBufferData(GL_ARRAY_BUFFER, sizeof inst, &inst, GL_STREAM_DRAW);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.second), GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(static_cast<uintptr_t>(range.first) * sizeof(uint32_t)), 1);
            ++drawCalls_;
            ++instances_;
        }
    }
    glBindVertexArray(0);
}

}  // namespace throng
