/*
 * Turns text and flat shapes into coloured quads on the CPU and sends them to GL in one indexed
 * draw. addText and addShape append to shared vertex and index vectors, both through quad; draw
 * uploads the vectors, issues the call and empties them, so each batch starts from nothing. Text
 * is laid out in letter heights taken from the atlas and scaled by the wanted size, while shapes
 * carry their own geometry in the vertex for the shader to cut. Construction, draw and destruction
 * need a current GL context.
 */
#include "platform/render/gl/TextBatch.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl/ShaderSources.h"
#include "platform/render/gl/Shaders.h"

namespace throng {

namespace {

void put(float (&out)[4], Color c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Keeps empty lines, so a text gives one more line than it has breaks: "a\n" gives "a" and "", and
// an empty text gives one empty line. The result is therefore never empty, which addText relies on
// when it subtracts 1 from the line count. The views point into `text` and must not outlive it.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

// The atlas is borrowed and must outlive the batch. The vertex array records the layout and the
// index buffer once, so draw only has to bind it and refill the buffers.
TextBatch::TextBatch(const GlyphAtlas* atlas) : atlas_(atlas) {
    program_ = linkProgram(shaders::kTextShader, "", "text");
    viewProjection_ = glGetUniformLocation(program_, "uViewProjection");
    atlasUnit_ = glGetUniformLocation(program_, "uAtlas");
    distanceScale_ = glGetUniformLocation(program_, "uDistanceScale");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    // Each pointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment, so vbo_ has
    // to be bound before it. The indices 0 to 4 must match the shader's input locations, and a
    // Vertex is 17 packed floats, 68 bytes with 4-byte floats.
    const auto attribute = [](GLuint index, GLint count, std::size_t offset) {
        glEnableVertexAttribArray(index);
        // GL takes a buffer offset in the pointer argument.
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offset));  // NOLINT(performance-no-int-to-ptr)
    };
    attribute(0, 3, offsetof(Vertex, pos));
    attribute(1, 2, offsetof(Vertex, uv));
    attribute(2, 4, offsetof(Vertex, color));
    attribute(3, 4, offsetof(Vertex, outline));
    attribute(4, 4, offsetof(Vertex, params));
    // Unbound so that a later index buffer binding elsewhere does not replace the one stored in
    // this vertex array.
    glBindVertexArray(0);
}

TextBatch::~TextBatch() {
    GLuint buffers[2] = {vbo_, ibo_};
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

float TextBatch::lineAdvance() const { return atlas_ ? atlas_->ascent() - atlas_->descent() : 1.0f; }

float TextBatch::width(std::string_view text) const {
    float w = 0;
    if (!atlas_) return w;
    for (std::string_view line : splitLines(text)) w = std::max(w, atlas_->lineWidth(GlyphAtlas::decode(line)));
    return w;
}

// The corners must go round the quad in order, as the two triangles share the diagonal from corner
// 0 to corner 2. The base is taken before the insertion: the second quad of a batch starts at 4
// and gets the indices 4, 5, 6, 4, 6, 7.
void TextBatch::quad(const Vertex (&v)[4]) {
    const auto base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), std::begin(v), std::end(v));
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void TextBatch::addText(const Mat4& place, std::string_view text, float size, Vec2 boxMin, Vec2 boxMax,
                        TextPlacement placement, const TextLook& look, bool mirrored) {
    // Written as a negation so that a NaN size is refused too.
    if (!atlas_ || text.empty() || !(size > 0)) return;
    const GlyphAtlas& atlas = *atlas_;
    const std::vector<std::string_view> lines = splitLines(text);
    const float advance = lineAdvance() * size;
    // The block runs from the first line's capital tops to the last line's
    // baseline; its descenders stay inside the box at the bottom.
    const float block = static_cast<float>(lines.size() - 1) * advance + size;
    // `top` is the capital top of the first line. With size 2, a box from 0 to 10 and one line,
    // the middle case gives 5 + 1 = 6 and a baseline at 4. The top case leaves room for what rises
    // above the capitals; the bottom case puts the last baseline -descent * size above the box's
    // edge.
    float top = 0;
    if (placement.vertical > 0)
        top = boxMax.y - (atlas.ascent() - 1.0f) * size;
    else if (placement.vertical < 0)
        top = boxMin.y - atlas.descent() * size + block;
    else
        top = 0.5f * (boxMin.y + boxMax.y) + 0.5f * block;
    // Held one texel short of the field's spread, since the field cannot tell distances beyond the
    // spread apart.
    const float outlineTexels =
        std::clamp(look.outlineWidth * atlas.texelsPerLetter(), 0.0f, atlas.spreadTexels() - 1.0f);
    const float mirrorAxis = boxMin.x + boxMax.x;

    // The four corners are reused for every glyph, so only position and uv change in the loop.
    // params[0] stays 0, a value that no QuadShape has.
    Vertex v[4]{};
    for (Vertex& corner : v) {
        put(corner.color, look.color);
        put(corner.outline, look.outline);
        corner.params[1] = outlineTexels;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::u32string line = GlyphAtlas::decode(lines[i]);
        const float baseline = top - size - static_cast<float>(i) * advance;
        const float lineWidth = atlas.lineWidth(line) * size;
        // A line wider than its box is neither wrapped nor shrunk: it runs out at the right when
        // left-aligned, at the left when right-aligned, and at both ends when centred.
        float pen = placement.horizontal < 0   ? boxMin.x
                    : placement.horizontal > 0 ? boxMax.x - lineWidth
                                               : 0.5f * (boxMin.x + boxMax.x - lineWidth);
        for (std::size_t k = 0; k < line.size(); ++k) {
            const GlyphAtlas::Glyph& g = atlas.glyph(line[k]);
            if (g.visible) {
                const float xs[4] = {pen + g.x0 * size, pen + g.x1 * size, pen + g.x1 * size, pen + g.x0 * size};
                const float ys[4] = {baseline + g.y0 * size, baseline + g.y0 * size, baseline + g.y1 * size,
                                     baseline + g.y1 * size};
                const float us[4] = {g.u0, g.u1, g.u1, g.u0};
                const float vs[4] = {g.v0, g.v0, g.v1, g.v1};
                for (int c = 0; c < 4; ++c) {
                    // Reflects about the middle of the box: in a box from 2 to 10, x = 3 becomes
                    // 9. Only positions are reflected, not the uvs, so each glyph is flipped in
                    // the plane and reads correctly from behind.
                    const float x = mirrored ? mirrorAxis - xs[c] : xs[c];
                    const Vec4 p = place * Vec4(x, ys[c], 0.0f, 1.0f);
                    v[c].pos[0] = p.x;
                    v[c].pos[1] = p.y;
                    v[c].pos[2] = p.z;
                    v[c].uv[0] = us[c];
                    v[c].uv[1] = vs[c];
                }
                quad(v);
            }
            // Outside the visibility test, because a glyph with nothing to draw still takes up its
            // width.
            pen += g.advance * size;
            if (k + 1 < line.size()) pen += atlas.kerning(line[k], line[k + 1]) * size;
        }
    }
}

void TextBatch::addShape(QuadShape shape, Vec2 min, Vec2 max, float cropRight, Color color, float radius) {
    const float right = std::min(max.x, cropRight);
    if (!(right > min.x) || !(max.y > min.y) || !(color.a > 0)) return;
    // Taken from the full rectangle, not the cropped one, so that cropping cuts the shape instead
    // of squeezing it. For x from 0 to 100 cropped at 30, the centre stays 50, the half width 50,
    // and uv x runs from -50 to -20.
    const Vec2 centre = 0.5f * (min + max), half = 0.5f * (max - min);
    const float xs[4] = {min.x, right, right, min.x};
    const float ys[4] = {min.y, min.y, max.y, max.y};
    Vertex v[4]{};
    for (int c = 0; c < 4; ++c) {
        v[c].pos[0] = xs[c];
        v[c].pos[1] = ys[c];
        v[c].uv[0] = xs[c] - centre.x;
        v[c].uv[1] = ys[c] - centre.y;
        put(v[c].color, color);
        // For shapes, uv holds the offset from the centre and params the kind, the half size and
        // the corner radius, all lengths in the units of the view.
        v[c].params[0] = static_cast<float>(static_cast<int>(shape));
        v[c].params[1] = half.x;
        v[c].params[2] = half.y;
        v[c].params[3] = radius;
    }
    quad(v);
}

void TextBatch::clear() {
    vertices_.clear();
    indices_.clear();
}

int TextBatch::draw(const Mat4& viewProjection) {
    // An empty batch returns before touching any GL state.
    if (indices_.empty()) return 0;
    glUseProgram(program_);
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(atlasUnit_, 0);
    // A sampled value moves by 128 / spread per texel of distance (the
    // atlas's bake), one byte being 1/255.
    glUniform1f(distanceScale_, atlas_ ? 255.0f * atlas_->spreadTexels() / 128.0f : 1.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_ ? atlas_->texture() : 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)), indices_.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    clear();
    return 1;
}

}  // namespace throng
