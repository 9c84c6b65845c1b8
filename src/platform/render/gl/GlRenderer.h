#pragma once
// Draws the loaded scenes into the window, as the draw stage of the frame:
// the first live Camera's view, every live MeshRenderer as a built-in mesh
// with a material from the table, sprites as flat shapes, the TextLabels
// over the view where LabelLayout puts them, then the interface. Renderers
// that share a mesh and a material go out in one instanced draw call, so a
// crowd of hundreds costs the same number of calls as a crowd of one.

#include <memory>

#include "platform/core/World.h"
#include "platform/render/LabelLayout.h"

namespace throng {

class GlRenderer : public FrameSystem {
public:
    // Needs the window's GL context current for its whole life.
    explicit GlRenderer(World& world);
    ~GlRenderer() override;

    void setViewport(int width, int height);
    void draw() override;

    // Of the last frame drawn: the benchmark's figures.
    int drawCalls() const { return drawCalls_; }
    int instancesDrawn() const { return instances_; }
    // The world's labels as drawn in the last frame, farthest first, in the
    // input's screen pixels; `source` is each one's TextLabel, valid until
    // the frame's end.
    const std::vector<PlacedLabel>& labelsDrawn() const { return labelsDrawn_; }

private:
    struct Gl;
    World& world_;
    std::unique_ptr<Gl> gl_;
    int width_ = 1, height_ = 1;
    int drawCalls_ = 0, instances_ = 0;
    std::vector<PlacedLabel> labelsDrawn_;
};

}  // namespace throng
