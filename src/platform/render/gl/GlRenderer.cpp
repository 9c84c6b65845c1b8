#include "platform/render/gl/GlRenderer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/render/gl/InterfaceRenderer.h"
#include "platform/render/gl/LinePass.h"
#include "platform/render/gl/WorldPass.h"
#include "platform/spline/TrackSpline.h"
#include "platform/ui/Canvas.h"

namespace throng {

struct GlRenderer::Gl {
    // The world's models, figures, shadows and particles.
    WorldPass pass;
    // World labels and the interface, with the glyph atlas; made at the
    // first frame, when the world's assets folder is known.
    std::unique_ptr<InterfaceRenderer> text;
    // Where the labels go; it remembers which had to move.
    LabelLayout labels;
    // The editor's guide lines; made when there are lines to draw.
    std::unique_ptr<LinePass> lines;
};

GlRenderer::GlRenderer(World& world) : world_(world), gl_(std::make_unique<Gl>()) {}
GlRenderer::~GlRenderer() = default;

void GlRenderer::setViewport(int width, int height) {
    setViewport(0, 0, width, height);
    part_ = false;
}

void GlRenderer::setViewport(int x, int y, int width, int height) {
    x_ = x;
    y_ = y;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    part_ = true;
}

void GlRenderer::setViewOverride(std::optional<ViewOverride> view) { override_ = view; }

void GlRenderer::setLines(std::vector<Gizmos::Line> lines) { lines_ = std::move(lines); }

void GlRenderer::setOverlayLines(std::vector<Gizmos::Line> lines) { overlayLines_ = std::move(lines); }

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Frame {
    explicit Frame(WorldPass& p) : pass(p) {}
    WorldPass& pass;
    Camera* camera = nullptr;
    std::vector<LabelRequest> labels;

    // `inner` and `outer` are the two nearest animators above (a runner's
    // own and its crowd's): the figures are posed from them.
    // The kinds are final classes, told apart by their type records: a
    // dynamic_cast per component of thousands of runners showed in profiles.
    const TypeInfo* const mesh = &typeInfoOf<MeshRenderer>();
    const TypeInfo* const sprite = &typeInfoOf<SpriteRenderer>();
    const TypeInfo* const text = &typeInfoOf<TextLabel>();
    const TypeInfo* const cameraType = &typeInfoOf<Camera>();

    void collect(Object& o, const Animator* inner = nullptr, const Animator* outer = nullptr) {
        // The interface is laid out in screen pixels, not drawn in the world.
        if (!o.activeInHierarchy() || o.getComponent<Canvas>()) return;
        if (const Animator* a = o.getComponent<Animator>(); a && a->enabled()) {
            outer = inner;
            inner = a;
        }
        for (const auto& comp : o.components()) {
            if (!comp->enabled()) continue;
            const TypeInfo* type = &comp->type();
            if (type == mesh) {
                pass.add(o, static_cast<MeshRenderer&>(*comp), inner, outer);
            } else if (type == sprite) {
                pass.add(o, static_cast<SpriteRenderer&>(*comp));
            } else if (type == text) {
                auto& tl = static_cast<TextLabel&>(*comp);
                if (!tl.text.empty()) labels.push_back({o.position(), tl.text, tl.size, tl.maxWidth, o.serial(), &tl});
            } else if (!camera && type == cameraType) {
                camera = static_cast<Camera*>(comp.get());
            }
        }
        for (Object* child : o.children()) collect(*child, inner, outer);
    }
};

}  // namespace

void GlRenderer::draw() {
    const Clock::time_point walk = Clock::now();
    gl_->pass.begin(world_.time());
    Frame f(gl_->pass);
    for (Scene* s : world_.scenes())
        for (Object* root : s->roots) f.collect(*root);
    ownMs_ = msSince(walk);

    const ViewOverride* over = override_ ? &*override_ : nullptr;
    const Color bg = over ? over->background : f.camera ? f.camera->background : Color{0.55f, 0.8f, 0.95f, 1};
    glViewport(x_, y_, width_, height_);
    // Only a part of the window: the rest is someone else's (an editor's
    // panels), so the clear keeps to the part.
    const bool part = part_;
    if (part) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x_, y_, width_, height_);
    }
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (part) glDisable(GL_SCISSOR_TEST);
    drawCalls_ = 0;
    instances_ = 0;
    vertices_ = 0;
    labelsDrawn_.clear();
    if (over) {
        const Mat4 eyeToWorld = glm::inverse(over->view);
        const WorldView seen{over->view,       over->projection, Vec3(eyeToWorld[3]),
                             over->background, over->hazeOffset, static_cast<float>(height_)};
        gl_->pass.draw(seen, drawCalls_, instances_);
        ownMs_ += gl_->pass.preparedMs();
        vertices_ = gl_->pass.verticesDrawn();
        if (!lines_.empty() || !overlayLines_.empty()) {
            if (!gl_->lines) gl_->lines = std::make_unique<LinePass>();
            const Mat4 vp = over->projection * over->view;
            gl_->lines->draw(lines_, vp, false, drawCalls_);
            gl_->lines->draw(overlayLines_, vp, true, drawCalls_);
        }
        glBindVertexArray(0);
        if (over->worldOnly) return;
    }

    if (!gl_->text) gl_->text = std::make_unique<InterfaceRenderer>(world_);
    // The interface goes over everything, last; the loading screen shows
    // before any level's camera does.
    const auto drawInterface = [&] { drawCalls_ += gl_->text->drawInterface(width_, height_); };
    if (!f.camera) {
        drawInterface();
        return;
    }

    if (!over) {
        WorldView seen = WorldView::of(*f.camera);
        seen.pixelsHigh = static_cast<float>(height_);
        gl_->pass.draw(seen, drawCalls_, instances_);
        ownMs_ += gl_->pass.preparedMs();
        vertices_ = gl_->pass.verticesDrawn();
    }

    // The labels stand where the scene's camera sees their objects: over
    // another view they would float in the wrong places.
    const TextMetrics metrics = gl_->text->metrics();
    if (!over && !f.labels.empty() && metrics.width) {
        const Clock::time_point layout = Clock::now();
        labelsDrawn_ = gl_->labels.place(*f.camera, world_.input().screenSize(), f.labels,
                                         LabelLayout::interfaceShapes(world_, metrics), metrics);
        ownMs_ += msSince(layout);
        drawCalls_ += gl_->text->drawWorldLabels(labelsDrawn_, width_, height_);
    }
    glBindVertexArray(0);
    drawInterface();
}

}  // namespace throng
