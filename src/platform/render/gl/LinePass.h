#pragma once
// Guide lines drawn over the world (the editor's gizmos): GL lines, one
// vertex buffer refilled each frame. Visible parts are drawn at their full
// colour against the world's depth; the parts behind the world are drawn
// again faintly, so a route under the ground or a box inside a wall still
// reads. Needs a current GL context for its whole life.

#include <vector>

#include "platform/core/Math.h"
#include "platform/debug/Gizmos.h"

namespace throng {

class LinePass {
public:
    LinePass();
    ~LinePass();
    LinePass(const LinePass&) = delete;
    LinePass& operator=(const LinePass&) = delete;

    // Into the bound framebuffer, over a world drawn with depth; `viewProjection`
    // is the world's. `onTop` lines ignore the world's depth and are drawn in
    // full. Counts its draw calls. Leaves depth test on, depth writes on,
    // blending off, no program bound.
    void draw(const std::vector<Gizmos::Line>& lines, const Mat4& viewProjection, bool onTop, int& drawCalls);

private:
    struct Vertex {
        float p[3];
        float c[4];
    };
    unsigned int program_ = 0, vao_ = 0, buffer_ = 0;
    int viewProjection_ = -1, fade_ = -1;
    std::vector<Vertex> vertices_;
};

}  // namespace throng
