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
#include "platform/render/LookTable.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Motion.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/gl/ShaderSources.h"
#include "platform/render/gl/Shaders.h"
#include "platform/spline/TrackSpline.h"

namespace throng {

namespace {

// Where the haze starts and where it is at its thickest over the level.
constexpr float kFogNear = 45.0f;
constexpr float kFogFar = 160.0f;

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
        // A track model's spline. A track does not change during play, so
        // it is sampled and uploaded again only for another track or a
        // moved one.
        Ref<TrackSpline> spline;
        Mat4 splinePlace{0.0f};
        std::size_t splinePoints = 0;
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
    const LookTable& table = LookTable::global();
    Program lit, figure, spot;
    std::vector<Mesh> meshes;  // by model id
    Mesh spotMesh;
    GLuint spotInstances = 0;

    // By model id, kept from frame to frame so their storage is reused.
    std::vector<std::vector<Instance>> opaque;
    struct SeeThrough {
        float depth;
        int mesh;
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
        lit.id = linkProgram(shaders::kWorldShader, "#define FIGURE 0\n", "world");
        figure.id = linkProgram(shaders::kWorldShader, "#define FIGURE 1\n", "figure");
        spot.id = linkProgram(shaders::kSpotShader, "", "particle");
        lit.locate();
        figure.locate();
        spot.locate();
        const std::vector<Model>& models = table.models();
        meshes.resize(models.size());
        opaque.resize(models.size());
        for (std::size_t i = 0; i < models.size(); ++i) {
            if (models[i].track)
                make(meshes[i], MeshData{}, GL_DYNAMIC_DRAW);
            else
                make(meshes[i], models[i].build(), GL_STATIC_DRAW);
        }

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
        const Color c = times(table.materialOr(mr.material).color, mr.tint);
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
    const Look& look = d.table.lookOr(mr.mesh);
    if (look.effect != EffectKind::None) {
        d.addEffect(o, mr, look.effect == EffectKind::Confetti);
        return;
    }
    const Material& mat = d.table.materialOr(mr.material);
    const Color c = times(mat.color, mr.tint);

    Mat4 place = o.localToWorld();
    if (look.sizeFromBox)
        if (auto* box = o.getComponent<BoxCollider>()) place = place * placed(box->center, box->size);

    Vec4 pose(0);
    if (look.posed) {
        // The latest request wins between the runner's own animator and its
        // crowd's; on a tie (neither asked yet) the crowd's, so a waiting
        // crowd stands.
        const Animator* a = inner;
        if (outer && (!a || outer->stateTime() >= a->stateTime())) a = outer;
        const uint32_t seed = objectSeed(o);
        const float age = a ? static_cast<float>(d.time - a->stateTime()) : static_cast<float>(d.time);
        pose = Vec4(static_cast<float>(a ? poseOf(a->state()) : Pose::Idle), age, unitFloat(seed) * 4.0f, 0);
    }

    const std::vector<LookPart>* parts = &look.parts;
    std::vector<LookPart> sized;
    if (look.partsForWidth) {
        const BoxCollider* box = o.parent() ? o.parent()->getComponent<BoxCollider>() : nullptr;
        if (box && box->size.x > 0 && box->size.x != look.nominalWidth) {
            sized = look.partsForWidth(box->size.x);
            parts = &sized;
        }
    }
    for (const LookPart& part : *parts) {
        Mat4 model = place * part.local;
        const PartMotion& m = part.motion;
        if (m.kind == PartMotion::Spin) {
            model = model * glm::rotate(Mat4(1.0f), static_cast<float>(std::fmod(d.time * m.spinRate, 6.283185307)),
                                        Vec3(0, 0, 1));
        } else if (m.kind == PartMotion::Hover) {
            const float phase = unitFloat(objectSeed(o)) * 6.2832f;
            const auto t = static_cast<float>(std::fmod(d.time, 1000.0));
            model = place * glm::translate(Mat4(1.0f), Vec3(0, m.bob * std::sin(m.bobRate * t + phase), 0)) *
                    glm::rotate(Mat4(1.0f), m.turnRate * t + phase, Vec3(0, 1, 0)) * part.local;
        }
        Instance inst{};
        std::copy_n(glm::value_ptr(model), 16, inst.model);
        const Color pc = part.color.a < 0 ? c : part.color;
        put(inst.color, Vec4(pc.r, pc.g, pc.b, pc.a));
        Vec4 lk = part.shading;
        if (lk.w == 0) lk.w = mat.gloss;
        put(inst.look, lk);
        put(inst.pose, pose);
        const auto id = static_cast<std::size_t>(part.model);
        if (d.table.models()[id].track) {
            // Made along the object's own track, in world coordinates.
            if (auto* spline = o.getComponent<TrackSpline>()) {
                d.meshes[id].spline = Ref<TrackSpline>(spline);
                std::copy_n(glm::value_ptr(Mat4(1.0f)), 16, inst.model);
                d.opaque[id].push_back(inst);
            }
            continue;
        }
        if (pc.a < 0.999f)
            d.seeThrough.push_back({0, part.model, inst});
        else
            d.opaque[id].push_back(inst);
    }
    if (look.shadowRadius > 0) {
        const Vec3 at(place[3]);
        const float scale = glm::length(Vec3(place[0]));
        d.addShadow(at, look.shadowRadius * scale, look.shadowAlpha);
    }
    if (mat.haloSize > 0) {
        const Vec3 at(place * Vec4(0, mat.haloLift, 0, 1));
        d.addParticle(at, mat.haloSize, Vec3(c.r, c.g, c.b), mat.haloAlpha, 1, 0, 1);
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
    const int mesh = round ? kCylinderModel : kCubeModel;
    if (sr.color.a < 0.999f)
        d.seeThrough.push_back({0, mesh, inst});
    else
        d.opaque[static_cast<std::size_t>(mesh)].push_back(inst);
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

    const std::vector<Model>& models = d.table.models();
    for (std::size_t id = 0; id < models.size(); ++id) {
        Impl::Mesh& m = d.meshes[id];
        TrackSpline* spline = m.spline.get();
        if (!models[id].track || !spline || d.opaque[id].empty()) continue;
        const Mat4& place = spline->object().localToWorld();
        const std::size_t points = spline->controlPoints.size();
        if (m.splinePlace != place || m.splinePoints != points || m.indexCount == 0) {
            m.splinePlace = place;
            m.splinePoints = points;
            const auto path = spline->samplePath(std::max(2, spline->segmentCount() * 24));
            Impl::upload(m, makeRibbon(path, models[id].trackHalfWidth, models[id].trackLift), GL_DYNAMIC_DRAW);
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
    auto drawInstances = [&](int mesh, const Instance* first, std::size_t count) {
        Impl::Mesh& m = d.meshes[static_cast<std::size_t>(mesh)];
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

    // Every model in its id's order, the posed ones last with their own
    // program.
    auto drawOpaque = [&](bool posed) {
        for (std::size_t id = 0; id < models.size(); ++id)
            if (models[id].posed == posed)
                drawInstances(static_cast<int>(id), d.opaque[id].data(), d.opaque[id].size());
    };
    useLit(d.lit);
    drawOpaque(false);
    bool anyPosed = false;
    for (std::size_t id = 0; id < models.size(); ++id) anyPosed |= models[id].posed && !d.opaque[id].empty();
    if (anyPosed) {
        useLit(d.figure);
        drawOpaque(true);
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
