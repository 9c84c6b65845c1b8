#pragma once
// Draws the loaded scenes into the window, as the draw stage of the frame:
// the first live Camera's view, every live MeshRenderer as a built-in mesh
// with a material from the table, and sprites as flat shapes. Renderers
// that share a mesh and a material go out in one instanced draw call, so a
// crowd of hundreds costs the same number of calls as a crowd of one.

#include <memory>

#include "platform/core/World.h"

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

private:
    struct Gl;
    World& world_;
    std::unique_ptr<Gl> gl_;
    int width_ = 1, height_ = 1;
    int drawCalls_ = 0, instances_ = 0;
};

}  // namespace throng
