/*
 * Expands each line into two coloured vertices, uploads them and draws them as GL_LINES. The
 * constructor records the vertex layout once in a vertex array, and draw() rebinds it after
 * refilling the buffer. Lines on top take one pass without a depth test; the others take two
 * passes with opposite depth tests, and the fade uniform sets each pass's strength.
 */
#include "platform/render/gl/LinePass.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl/ShaderSources.h"
#include "platform/render/gl/Shaders.h"

namespace throng {

namespace {
// How much of a line's alpha shows where the world hides it.
constexpr float kHiddenFade = 0.25f;
}  // namespace

LinePass::LinePass() {
    program_ = linkProgram(shaders::kLinesShader, "", "lines");
    viewProjection_ = glGetUniformLocation(program_, "uViewProjection");
    fade_ = glGetUniformLocation(program_, "uFade");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    // The vertex array remembers the buffer bound at this moment, so the bind above must come
    // first. A Vertex is seven packed floats: a stride of 28 bytes, with the colour at offset 12.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, p)));  // NOLINT(performance-no-int-to-ptr)
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, c)));  // NOLINT(performance-no-int-to-ptr)
    glBindVertexArray(0);
}

LinePass::~LinePass() {
    glDeleteBuffers(1, &buffer_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

void LinePass::draw(const std::vector<Gizmos::Line>& lines, const Mat4& viewProjection, bool onTop, int& drawCalls) {
    // Returns before any GL state or the call count is touched.
    if (lines.empty()) return;
    // Clearing keeps the capacity, so memory is allocated again only when a call brings more lines
    // than before.
    vertices_.clear();
    vertices_.reserve(lines.size() * 2);
    for (const Gizmos::Line& l : lines) {
        const float c[4] = {l.color.r, l.color.g, l.color.b, l.color.a};
        vertices_.push_back({{l.from.x, l.from.y, l.from.z}, {c[0], c[1], c[2], c[3]}});
        vertices_.push_back({{l.to.x, l.to.y, l.to.z}, {c[0], c[1], c[2], c[3]}});
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glUseProgram(program_);
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The faint pass must not change the depth the second pass tests. With the world at 0.5 and a
    // line at 0.8, writing 0.8 would let the hidden part pass GL_LEQUAL and appear at full
    // strength.
    glDepthMask(GL_FALSE);
    const auto count = static_cast<GLsizei>(vertices_.size());
    if (onTop) {
        glDisable(GL_DEPTH_TEST);
        glUniform1f(fade_, 1.0f);
        glDrawArrays(GL_LINES, 0, count);
        drawCalls += 1;
    } else {
        // What the world hides, faint, first; then what is in front, in full.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_GREATER);
        glUniform1f(fade_, kHiddenFade);
        glDrawArrays(GL_LINES, 0, count);
        // The exact opposite of GL_GREATER, so a line's fragment passes one of the two tests and
        // is not blended twice.
        glDepthFunc(GL_LEQUAL);
        glUniform1f(fade_, 1.0f);
        glDrawArrays(GL_LINES, 0, count);
        drawCalls += 2;
        // Puts back GL's default comparison for whatever draws next.
        glDepthFunc(GL_LESS);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace throng
