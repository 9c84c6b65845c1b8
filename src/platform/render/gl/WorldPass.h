#pragma once
// The 3D look of the world, for GlRenderer: every live MeshRenderer as its
// look in the look table (LookTable; the models in it are made once, when
// the pass is made), SpriteRenderers as flat panels, posed looks as posed
// figures, blob shadows under the looks that have one, and effect looks as
// particle bursts.
//
// Each frame: begin(), then add() for what the scene walk finds, then
// draw(). The draw calls stay the same whatever the crowd size: opaque
// models go out one instanced call per model (all figures in one), the
// shadows in one, the particles in one; only see-through models (gate
// panes and panels), sorted back to front, add a call per run of one mesh.
// Instances wholly outside the view (a model's box through its place,
// grown by any motion the shaders add) are left out before they are sent,
// and a model with a far stand-in (Model::farModel) is drawn as that where
// an instance stands small on the screen.

#include <memory>

#include "platform/core/World.h"

namespace throng {

class Animator;
class Camera;
class MeshRenderer;
class SpriteRenderer;

// Where the world is seen from: a camera's matrices and place, or the
// editor's own.
struct WorldView {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Vec3 eye{0.0f};
    // The sky the world fades into far away.
    Color background{};
    // The haze starts this much further from the eye than it does in play.
    float hazeOffset = 0.0f;
    // The height drawn to, in pixels, which says how small a model stands
    // on the screen (0: unknown, every model at full detail).
    float pixelsHigh = 0.0f;

    static WorldView of(const Camera& camera);
};

class WorldPass {
public:
    // The haze between the camera and a point `distance` away: 0 clear, 1
    // the sky's colour. The world's models fade into it; labels fade with
    // the things they stand on.
    static float haze(float distance);

    // Needs the GL context current for its whole life.
    WorldPass();
    ~WorldPass();
    WorldPass(const WorldPass&) = delete;
    WorldPass& operator=(const WorldPass&) = delete;

    void begin(double time);
    // `inner` is the nearest Animator at or above the renderer's object,
    // `outer` the next one further up (a runner's crowd, say); either may be
    // null.
    void add(Object& o, const MeshRenderer& mr, const Animator* inner, const Animator* outer);
    void add(Object& o, const SpriteRenderer& sr);
    // Draws into the bound framebuffer (cleared, depth on). Leaves the depth
    // test on, depth writes on, blending and culling off, no program bound.
    // What lies wholly outside the view is not sent to GL, but `instances`
    // counts it with the rest: everything the scene gave to be drawn.
    void draw(const Camera& camera, int& drawCalls, int& instances) {
        draw(WorldView::of(camera), drawCalls, instances);
    }
    void draw(const WorldView& view, int& drawCalls, int& instances);
    // The vertices the last draw() sent through the vertex stage (each
    // drawn instance's model's).
    long long verticesDrawn() const;
    // Milliseconds the last draw() spent before its GL calls: culling,
    // choosing each figure's detail, sorting.
    double preparedMs() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace throng
