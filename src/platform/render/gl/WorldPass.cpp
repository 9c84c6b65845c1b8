#include "platform/render/gl/WorldPass.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/LookTable.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Motion.h"
#include "platform/render/Spots.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/gl/InstancedMesh.h"
#include "platform/render/gl/ShaderSources.h"
#include "platform/spline/TrackSpline.h"

namespace throng {

namespace {

// Where the haze starts and where it is at its thickest over the level.
constexpr float kFogNear = 45.0f;
constexpr float kFogFar = 160.0f;

void put(float* out, const Vec4& v) { std::copy_n(glm::value_ptr(v), 4, out); }

// From the object's serial, so a picture is the same from run to run.
uint32_t objectSeed(const Object& o) {
    const uint64_t v = o.serial();
    return mixHash(static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32));
}

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A box in a model's own coordinates, by its centre and half sizes.
struct Bounds {
    Vec3 centre{0.0f};
    Vec3 half{-1.0f};  // negative: no bounds known, never culled
};

Bounds boxOf(const MeshData& mesh) {
    if (mesh.vertices.empty()) return {};
    Vec3 lo(mesh.vertices[0].p[0], mesh.vertices[0].p[1], mesh.vertices[0].p[2]), hi = lo;
    for (const Vertex& v : mesh.vertices) {
        const Vec3 p(v.p[0], v.p[1], v.p[2]);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {0.5f * (lo + hi), 0.5f * (hi - lo)};
}

// Where a posed figure's vertices can reach in any pose: a cube about the
// waist. Each limb turns about its joint by any angle, the upper body
// stretches by at most 3% and leans about the waist, and the whole figure
// rises by at most 0.35 (the world shader's pose(), whose joints these are).
Bounds posedBoxOf(const MeshData& mesh) {
    if (mesh.vertices.empty()) return {};
    const Vec3 waist(0, 0.5f, 0);
    float reach = 0;
    for (const Vertex& v : mesh.vertices) {
        const Vec3 p(v.p[0], v.p[1], v.p[2]);
        const int part = static_cast<int>(std::lround(v.uv[0]));
        const float side = (part == 2 || part == 4) ? -1.0f : 1.0f;
        float r = 0;
        if (part >= 4) {
            const Vec3 hip(0.1f * side, 0.5f, 0);
            r = glm::length(p - hip) + glm::length(hip - waist);
        } else {
            Vec3 joint = waist;
            if (part == 1) joint = Vec3(0, 0.93f, 0);
            if (part == 2 || part == 3) joint = Vec3(0.27f * side, 0.9f, 0);
            r = (glm::length(p - joint) + glm::length(joint - waist)) * 1.03f;
        }
        reach = std::max(reach, r);
    }
    return {waist, Vec3(reach + 0.35f)};
}

// The view's six bounding planes (unnormalised, inside where positive),
// from its view-projection. The near plane is taken at clip z = -w, which
// holds for either depth range.
struct Frustum {
    Vec4 planes[6];

    explicit Frustum(const Mat4& vp) {
        const Vec4 r0(vp[0][0], vp[1][0], vp[2][0], vp[3][0]);
        const Vec4 r1(vp[0][1], vp[1][1], vp[2][1], vp[3][1]);
        const Vec4 r2(vp[0][2], vp[1][2], vp[2][2], vp[3][2]);
        const Vec4 r3(vp[0][3], vp[1][3], vp[2][3], vp[3][3]);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }

    // Whether a world box lies wholly outside one of the planes. The box is
    // grown a little first, so rounding on the GL side never loses a pixel.
    bool outside(const Vec3& centre, Vec3 half) const {
        half += 0.02f + 0.01f * half;
        for (const Vec4& p : planes) {
            const float d = p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w;
            const float r = std::abs(p.x) * half.x + std::abs(p.y) * half.y + std::abs(p.z) * half.z;
            if (d + r < 0) return true;
        }
        return false;
    }

    // A model's box carried through an instance's place.
    bool outside(const Bounds& b, const float* m) const {
        if (b.half.x < 0) return false;
        const Mat4 place = glm::make_mat4(m);
        const Vec3 centre(place * Vec4(b.centre, 1));
        Vec3 half(0.0f);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) half[i] += std::abs(place[j][i]) * b.half[j];
        return outside(centre, half);
    }

    // A spot as the spot shader spreads it: a shadow flat on the ground, a
    // particle turned to face the camera at any spin.
    bool outside(const Spot& s) const {
        const Vec3 centre(s.centre[0], s.centre[1], s.centre[2]);
        const float size = std::abs(s.centre[3]);
        if (std::lround(s.params[0]) == 0) return outside(centre, Vec3(size, 0, size));
        const float width = std::abs(s.params[2]);
        return outside(centre, Vec3(size * std::sqrt(width * width + 1)));
    }
};

// Drops what `out` says is outside, keeping the rest in their order; gives
// how many went.
template <typename T, typename Out>
std::size_t keepSeen(std::vector<T>& list, Out out) {
    const auto kept = std::remove_if(list.begin(), list.end(), out);
    const auto dropped = static_cast<std::size_t>(list.end() - kept);
    list.erase(kept, list.end());
    return dropped;
}

}  // namespace

struct WorldPass::Impl {
    const LookTable& table = LookTable::global();
    WorldProgram lit{shaders::kWorldShader, "#define FIGURE 0\n", "world"};
    WorldProgram figure{shaders::kWorldShader, "#define FIGURE 1\n", "figure"};
    WorldProgram spot{shaders::kSpotShader, "", "particle"};
    std::vector<InstancedMesh> meshes;  // by model id
    std::vector<Bounds> bounds;         // by model id, in the model's own coordinates
    std::vector<float> heights;         // by model id: half its unposed height, for its size on the screen
    InstancedMesh spotQuad;

    // A track model's spline, by model id. A track does not change during
    // play, so it is sampled and uploaded again only for another track or a
    // moved one.
    struct Track {
        Ref<TrackSpline> spline;
        Mat4 place{0.0f};
        std::size_t points = 0;
    };
    std::vector<Track> tracks;

    // By model id, kept from frame to frame so their storage is reused;
    // the backdrop's (Look::backdrop) apart, drawn after the rest.
    std::vector<std::vector<Instance>> opaque, backdrop;
    struct SeeThrough {
        float depth;
        int mesh;
        Instance inst;
    };
    std::vector<SeeThrough> seeThrough;
    std::vector<Spot> shadows, particles;
    EffectSpots effects;
    double time = 0;
    double preparedMs = 0;
    long long vertices = 0;

    Impl() {
        const std::vector<Model>& models = table.models();
        for (const Model& m : models) {
            const MeshData mesh = m.track ? MeshData{} : m.build();
            // A track is made in world coordinates later; it is never culled.
            bounds.push_back(m.posed ? posedBoxOf(mesh) : boxOf(mesh));
            heights.push_back(std::max(0.0f, boxOf(mesh).half.y));
            meshes.push_back(InstancedMesh::model(mesh, m.track));
        }
        tracks.resize(models.size());
        opaque.resize(models.size());
        backdrop.resize(models.size());
        spotQuad = InstancedMesh::spotQuad();
    }

    ~Impl() {
        for (InstancedMesh& m : meshes) m.release();
        spotQuad.release();
        glDeleteProgram(lit.id);
        glDeleteProgram(figure.id);
        glDeleteProgram(spot.id);
    }
};

float WorldPass::haze(float distance) {
    const float f = std::clamp((distance - kFogNear) / (kFogFar - kFogNear), 0.0f, 1.0f);
    const float t = std::clamp((distance - 2 * kFogFar) / (2 * kFogFar), 0.0f, 1.0f);
    return std::max(0.8f * f * f, t * t * (3 - 2 * t));
}

WorldPass::WorldPass() : impl_(std::make_unique<Impl>()) {}
WorldPass::~WorldPass() = default;

double WorldPass::preparedMs() const { return impl_->preparedMs; }
long long WorldPass::verticesDrawn() const { return impl_->vertices; }

void WorldPass::begin(double time) {
    Impl& d = *impl_;
    for (auto& list : d.opaque) list.clear();
    for (auto& list : d.backdrop) list.clear();
    d.seeThrough.clear();
    d.shadows.clear();
    d.particles.clear();
    d.time = time;
    d.effects.begin(time);
}

void WorldPass::add(Object& o, const MeshRenderer& mr, const Animator* inner, const Animator* outer) {
    Impl& d = *impl_;
    const Look& look = d.table.lookOr(mr.mesh);
    const Material& mat = d.table.materialOr(mr.material);
    const Color c = times(mat.color, mr.tint);
    if (look.effect != EffectKind::None) {
        d.effects.add(o, look.effect, c, d.particles);
        return;
    }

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
        if (m.kind == PartMotion::Hover) {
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
                d.tracks[id].spline = Ref<TrackSpline>(spline);
                std::copy_n(glm::value_ptr(Mat4(1.0f)), 16, inst.model);
                d.opaque[id].push_back(inst);
            }
            continue;
        }
        if (pc.a < 0.999f)
            d.seeThrough.push_back({0, part.model, inst});
        else
            (look.backdrop ? d.backdrop : d.opaque)[id].push_back(inst);
    }
    if (look.shadowRadius > 0) {
        const Vec3 at(place[3]);
        const float scale = glm::length(Vec3(place[0]));
        d.shadows.push_back(shadowSpot(at, look.shadowRadius * scale, look.shadowAlpha));
    }
    if (mat.haloSize > 0) {
        const Vec3 at(place * Vec4(0, mat.haloLift, 0, 1));
        d.particles.push_back(particleSpot(at, mat.haloSize, Vec3(c.r, c.g, c.b), mat.haloAlpha, 1, 0, 1));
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

WorldView WorldView::of(const Camera& camera) {
    return {camera.viewMatrix(), camera.projectionMatrix(), camera.object().position(), camera.background};
}

void WorldPass::draw(const WorldView& seen, int& drawCalls, int& instances) {
    Impl& d = *impl_;
    const auto started = std::chrono::steady_clock::now();
    d.effects.endFrame();

    const std::vector<Model>& models = d.table.models();
    const Mat4& view = seen.view;
    const Mat4 vp = seen.projection * view;
    const Vec3 eye = seen.eye;
    const Vec3 toLight = glm::normalize(Vec3(0.35f, 1.0f, -0.55f));
    const Color bg = seen.background;
    // The view's rows are the camera's axes in the world.
    const Vec3 right(view[0][0], view[1][0], view[2][0]);
    const Vec3 up(view[0][1], view[1][1], view[2][1]);

    // What lies wholly outside the view is left out before it is sent: most
    // of a big crowd is off the screen. It still counts among the instances,
    // which are what the scene gave to be drawn.
    const Frustum frustum(vp);
    std::size_t culled = 0;
    for (std::size_t id = 0; id < models.size(); ++id) {
        if (models[id].track) continue;
        const Bounds& b = d.bounds[id];
        for (auto* list : {&d.opaque[id], &d.backdrop[id]})
            culled += keepSeen(*list, [&](const Instance& i) { return frustum.outside(b, i.model); });
    }
    culled += keepSeen(d.seeThrough, [&](const Impl::SeeThrough& s) {
        return frustum.outside(d.bounds[static_cast<std::size_t>(s.mesh)], s.inst.model);
    });
    culled += keepSeen(d.shadows, [&](const Spot& s) { return frustum.outside(s); });
    culled += keepSeen(d.particles, [&](const Spot& s) { return frustum.outside(s); });
    instances += static_cast<int>(culled);

    // Far off, a model with a stand-in is drawn as the stand-in: a figure a
    // few dozen pixels tall shows no more of its detail than the cheap one,
    // and on a software renderer each vertex costs. How tall an instance
    // stands is its model's height through its place, over the depth of its
    // origin in the view (clip w), as the projection maps it to pixels.
    if (seen.pixelsHigh > 0) {
        const float perUnit = 0.5f * std::abs(seen.projection[1][1]) * seen.pixelsHigh;
        // From the last model back, so a stand-in's own stand-in (added
        // before it) takes what is smaller still.
        for (std::size_t id = models.size(); id-- > 0;) {
            const Model& m = models[id];
            if (m.farModel < 0 || d.opaque[id].empty()) continue;
            const float height = 2.0f * d.heights[id];
            std::vector<Instance>& near = d.opaque[id];
            std::vector<Instance>& far = d.opaque[static_cast<std::size_t>(m.farModel)];
            std::size_t kept = 0;
            for (const Instance& i : near) {
                const Vec4 at(i.model[12], i.model[13], i.model[14], 1);
                const float w = std::max((vp * at).w, 1e-3f);
                const float scale = glm::length(Vec3(i.model[4], i.model[5], i.model[6]));
                if (height * scale * perUnit < m.farPixels * w)
                    far.push_back(i);
                else
                    near[kept++] = i;
            }
            near.resize(kept);
        }
    }

    // See-through models are drawn from the back to the front.
    for (auto& s : d.seeThrough) {
        const Vec4 at = view * Vec4(s.inst.model[12], s.inst.model[13], s.inst.model[14], 1);
        s.depth = at.z;
    }
    std::stable_sort(d.seeThrough.begin(), d.seeThrough.end(),
                     [](const Impl::SeeThrough& a, const Impl::SeeThrough& b) { return a.depth > b.depth; });
    d.preparedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    for (std::size_t id = 0; id < models.size(); ++id) {
        Impl::Track& t = d.tracks[id];
        TrackSpline* spline = t.spline.get();
        if (!models[id].track || !spline || d.opaque[id].empty()) continue;
        const Mat4& place = spline->object().localToWorld();
        const std::size_t points = spline->controlPoints.size();
        if (t.place != place || t.points != points || d.meshes[id].empty()) {
            t.place = place;
            t.points = points;
            const auto path = spline->samplePath(std::max(2, spline->segmentCount() * 24));
            d.meshes[id].upload(makeRibbon(path, models[id].trackHalfWidth, models[id].trackLift), true);
        }
    }

    auto useLit = [&](const WorldProgram& p) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(vp));
        glUniform3f(p.toLight, toLight.x, toLight.y, toLight.z);
        glUniform3f(p.eye, eye.x, eye.y, eye.z);
        glUniform3f(p.fogColor, bg.r, bg.g, bg.b);
        glUniform2f(p.fog, kFogNear + seen.hazeOffset, kFogFar + seen.hazeOffset);
    };
    d.vertices = 0;
    auto drawInstances = [&](int mesh, const Instance* first, std::size_t count) {
        const InstancedMesh& m = d.meshes[static_cast<std::size_t>(mesh)];
        m.draw(first, sizeof(Instance), count, drawCalls, instances);
        if (!m.empty()) d.vertices += static_cast<long long>(m.vertexCount()) * static_cast<long long>(count);
    };
    auto drawSpots = [&](const std::vector<Spot>& spots) {
        if (spots.empty()) return;
        glUseProgram(d.spot.id);
        glUniformMatrix4fv(d.spot.viewProjection, 1, GL_FALSE, glm::value_ptr(vp));
        glUniform3f(d.spot.right, right.x, right.y, right.z);
        glUniform3f(d.spot.up, up.x, up.y, up.z);
        d.spotQuad.draw(spots.data(), sizeof(Spot), spots.size(), drawCalls, instances);
        d.vertices += static_cast<long long>(d.spotQuad.vertexCount()) * static_cast<long long>(spots.size());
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

    // Nearest first, as far as the kinds go, so the depth test turns away
    // what is hidden before a pixel of it is shaded (the fill is most of a
    // software renderer's time): the figures, which stand on everything,
    // with the posing program; the other models from the table's end (the
    // game's small things before the unit shapes); the tracks; and last the
    // backdrop, which everything stands on.
    bool anyPosed = false;
    for (std::size_t id = 0; id < models.size(); ++id) anyPosed |= models[id].posed && !d.opaque[id].empty();
    if (anyPosed) {
        useLit(d.figure);
        for (std::size_t id = models.size(); id-- > 0;)
            if (models[id].posed) drawInstances(static_cast<int>(id), d.opaque[id].data(), d.opaque[id].size());
    }
    useLit(d.lit);
    for (bool track : {false, true})
        for (std::size_t id = models.size(); id-- > 0;)
            if (!models[id].posed && models[id].track == track)
                drawInstances(static_cast<int>(id), d.opaque[id].data(), d.opaque[id].size());
    for (std::size_t id = models.size(); id-- > 0;)
        drawInstances(static_cast<int>(id), d.backdrop[id].data(), d.backdrop[id].size());

    // Blended from here on, reading depth but not writing it.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawSpots(d.shadows);

    // See-through models from the back to the front, one call per run of
    // one mesh; their back faces are culled so a pane is one layer.
    if (!d.seeThrough.empty()) {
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
