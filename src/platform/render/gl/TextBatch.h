#pragma once
// Letters from the glyph atlas and flat interface shapes, gathered as quads
// and drawn in one call with one small shader: the world's labels in one
// batch, the whole interface of a frame in another. Every quad carries its
// own colours, so neither the number of labels nor their colours add calls.
//
// Letters are cut from the atlas's distance field at their edge, with an
// optional outline around them. Shapes are cut from a distance computed in
// the shader (a rectangle, rounded corners, a pill or circle, a diamond),
// so their edges stay smooth at any size.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/gl/GlyphAtlas.h"

namespace throng {

enum class QuadShape { Rect = 1, Rounded = 2, Pill = 3, Diamond = 4 };

struct TextLook {
    Color color{1, 1, 1, 1};
    Color outline{0, 0, 0, 0};
    float outlineWidth = 0;  // letter heights beyond the edge
};

// How a block of lines sits in its box: -1, 0, 1 for left, centre, right
// and for bottom, middle, top.
struct TextPlacement {
    int horizontal = 0;
    int vertical = 0;
};

class TextBatch {
public:
    // Without an atlas (no font) it draws shapes only and skips text.
    explicit TextBatch(const GlyphAtlas* atlas);
    ~TextBatch();
    TextBatch(const TextBatch&) = delete;
    TextBatch& operator=(const TextBatch&) = delete;

    // The space between two lines' baselines, letter heights.
    float lineAdvance() const;
    // The width of the widest line of `text` ('\n' separates lines) at
    // letter height 1.
    float width(std::string_view text) const;

    // Lays `text` out in a box of the plane of `place` (x right, y up, in
    // the units `place` maps from), letters `size` high, and adds it.
    // The box is (left, bottom) to (right, top). With `mirrored` the letters
    // run right to left in that plane, for a label seen from behind.
    void addText(const Mat4& place, std::string_view text, float size, Vec2 boxMin, Vec2 boxMax,
                 TextPlacement placement, const TextLook& look, bool mirrored = false);

    // A shape filling the rectangle `min`..`max` (the units of the view, on
    // z = 0), cut off at x = `cropRight`; `radius` is the rounded corners'.
    void addShape(QuadShape shape, Vec2 min, Vec2 max, float cropRight, Color color, float radius = 0);

    bool empty() const { return indices_.empty(); }
    void clear();
    // Draws what was added in one call with the current depth and blend
    // state left to the caller (premultiplied colours: blend ONE,
    // ONE_MINUS_SRC_ALPHA), and clears. Returns the calls made (0 or 1).
    int draw(const Mat4& viewProjection);

private:
    struct Vertex {
        float pos[3];
        float uv[2];
        float color[4];
        float outline[4];
        float params[4];
    };
    void quad(const Vertex (&v)[4]);

    const GlyphAtlas* atlas_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    unsigned int program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    int viewProjection_ = -1, atlasUnit_ = -1, distanceScale_ = -1;
};

}  // namespace throng
