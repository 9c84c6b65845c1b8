#pragma once
// Draws the loaded scenes into the window, as the draw stage of the frame:
// the first live Camera's view, every live MeshRenderer as a built-in mesh
// with a material from the table, sprites as flat shapes, the TextLabels
// over the view where LabelLayout puts them, then the interface. Renderers
// that share a mesh and a material go out in one instanced draw call, so a
// crowd of hundreds costs the same number of calls as a crowd of one.
//
// An editor sees the same world through a view of its own (setViewOverride)
// with guide lines over it (setLines); with neither set, what is drawn is
// the game's alone.

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/World.h"
#include "platform/debug/Gizmos.h"
#include "platform/render/LabelLayout.h"

namespace throng {

// A view of the world that is not the scene's camera: the editor's.
struct ViewOverride {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Color background{0.55f, 0.8f, 0.95f, 1};
    // The world only: no interface over it. World labels are never drawn
    // over an overriding view (they are placed for the scene's camera).
    bool worldOnly = true;
    // The haze starts this much further from the eye than in the game, so
    // a view from far off still sees what it looks at.
    float hazeOffset = 0.0f;
};

class GlRenderer : public FrameSystem {
public:
    // Needs the window's GL context current for its whole life.
    explicit GlRenderer(World& world);
    ~GlRenderer() override;

    // The size of what is drawn to, in pixels: the whole window (the
    // window sets it when its size changes).
    void setViewport(int width, int height);
    // A part of the window instead, (x, y) its bottom-left corner in GL's
    // pixels from the window's bottom-left: only that part is cleared and
    // drawn.
    void setViewport(int x, int y, int width, int height);
    // Drawn through this view instead of the scene's first live camera,
    // until set back to nullopt.
    void setViewOverride(std::optional<ViewOverride> view);
    const std::optional<ViewOverride>& viewOverride() const { return override_; }
    // Lines over the world from the next frame on, kept until replaced:
    // full where they are in front of the world, faint where it hides them.
    void setLines(std::vector<Gizmos::Line> lines);
    // Lines over everything, never hidden (the editor's handles), drawn
    // after the others.
    void setOverlayLines(std::vector<Gizmos::Line> lines);
    void draw() override;

    // Of the last frame drawn: the benchmark's figures.
    int drawCalls() const { return drawCalls_; }
    int instancesDrawn() const { return instances_; }
    // The world's vertices sent through the vertex stage.
    long long verticesDrawn() const { return vertices_; }
    // Milliseconds of the last frame spent in the renderer's own work on the
    // CPU: the scene walk, the batching, culling and sorting, the labels'
    // layout. The rest of draw() is GL's (on a software renderer, most of
    // the vertex shading happens inside those calls).
    double ownMs() const { return ownMs_; }
    // The world's labels as drawn in the last frame, farthest first, in the
    // input's screen pixels; `source` is each one's TextLabel, valid until
    // the frame's end.
    const std::vector<PlacedLabel>& labelsDrawn() const { return labelsDrawn_; }

private:
    struct Gl;
    World& world_;
    std::unique_ptr<Gl> gl_;
    int x_ = 0, y_ = 0, width_ = 1, height_ = 1;
    bool part_ = false;  // a part of the window, cleared alone
    std::optional<ViewOverride> override_;
    std::vector<Gizmos::Line> lines_, overlayLines_;
    int drawCalls_ = 0, instances_ = 0;
    double ownMs_ = 0;
    long long vertices_ = 0;
    std::vector<PlacedLabel> labelsDrawn_;
};

}  // namespace throng
