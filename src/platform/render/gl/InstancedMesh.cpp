/*
 * Holds a mesh's GL buffers and draws many copies of it in one call. model() and spotQuad() each
 * record a vertex layout in a vertex array once; after that draw() only refills the instance
 * buffer and issues the call, and upload() can replace a model's geometry without touching the
 * layout. The instances passed to draw() must be of the type the layout was made for, Instance or
 * Spot. WorldProgram looks up the uniforms of a shader program once, when it is built.
 */
#include "platform/render/gl/InstancedMesh.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/render/gl/Shaders.h"

namespace throng {

namespace {

// Records the buffer bound to GL_ARRAY_BUFFER at the time of the call into the bound vertex array,
// so both must be bound first. A divisor of 1 moves on once per instance, 0 once per vertex.
void attribute(GLuint index, GLint size, GLsizei stride, std::size_t offset, bool perInstance) {
    glEnableVertexAttribArray(index);
    // GL takes a buffer offset in the pointer argument.
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offset));  // NOLINT(performance-no-int-to-ptr)
    glVertexAttribDivisor(index, perInstance ? 1 : 0);
}

}  // namespace

InstancedMesh InstancedMesh::model(const MeshData& data, bool changing) {
    InstancedMesh m;
    glGenVertexArrays(1, &m.vao_);
    glGenBuffers(1, &m.vertices_);
    glGenBuffers(1, &m.indices_);
    glGenBuffers(1, &m.instances_);
    // Leaves the vertex array and the vertex buffer bound, which the three per-vertex attributes
    // below rely on.
    m.upload(data, changing);
    attribute(0, 3, sizeof(Vertex), offsetof(Vertex, p), false);
    attribute(1, 3, sizeof(Vertex), offsetof(Vertex, n), false);
    attribute(9, 2, sizeof(Vertex), offsetof(Vertex, uv), false);
    glBindBuffer(GL_ARRAY_BUFFER, m.instances_);
    // A matrix takes four locations, one per column: column 2 goes to location 4, 32 bytes into
    // the matrix.
    for (GLuint col = 0; col < 4; ++col)
        attribute(2 + col, 4, sizeof(Instance), offsetof(Instance, model) + std::size_t{col} * 4 * sizeof(float), true);
    attribute(6, 4, sizeof(Instance), offsetof(Instance, color), true);
    attribute(7, 4, sizeof(Instance), offsetof(Instance, look), true);
    attribute(8, 4, sizeof(Instance), offsetof(Instance, pose), true);
    // Unbound so that a later index buffer binding does not end up in this mesh's vertex array.
    glBindVertexArray(0);
    return m;
}

InstancedMesh InstancedMesh::spotQuad() {
    // Four corners, and the instances' centres, colours and kinds.
    const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    // Two counter-clockwise triangles sharing the diagonal from (-1, -1) to (1, 1).
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    InstancedMesh m;
    glGenVertexArrays(1, &m.vao_);
    glGenBuffers(1, &m.vertices_);
    glGenBuffers(1, &m.indices_);
    glGenBuffers(1, &m.instances_);
    glBindVertexArray(m.vao_);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    attribute(0, 2, 2 * sizeof(float), 0, false);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    m.indexCount_ = 6;
    m.vertexCount_ = 4;
    glBindBuffer(GL_ARRAY_BUFFER, m.instances_);
    attribute(1, 4, sizeof(Spot), offsetof(Spot, centre), true);
    attribute(2, 4, sizeof(Spot), offsetof(Spot, color), true);
    attribute(3, 4, sizeof(Spot), offsetof(Spot, params), true);
    glBindVertexArray(0);
    return m;
}

// Refills the same buffers, so the attributes recorded against them stay good. The vertex array is
// bound first because it is what remembers the index buffer.
void InstancedMesh::upload(const MeshData& d, bool changing) {
    const GLenum usage = changing ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(Vertex)), d.vertices.data(),
                 usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)),
                 d.indices.data(), usage);
    indexCount_ = static_cast<GLsizei>(d.indices.size());
    vertexCount_ = static_cast<int>(d.vertices.size());
}

void InstancedMesh::draw(const void* instances, std::size_t instanceSize, std::size_t count, int& drawCalls,
                         int& instanceCount) const {
    // An empty mesh or batch adds nothing to the counts.
    if (indexCount_ == 0 || count == 0) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    // Fresh storage at each draw lets the driver leave alone the data an earlier draw may still be
    // reading.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * instanceSize), instances, GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    ++drawCalls;
    // Both counts add to the caller's totals: 300 instances add 1 call and 300 instances.
    instanceCount += static_cast<int>(count);
}

// Needs the context current. GL ignores the name 0, so a buffer that was not made does no harm
// here.
void InstancedMesh::release() {
    GLuint buffers[3] = {vertices_, indices_, instances_};
    glDeleteBuffers(3, buffers);
    glDeleteVertexArrays(1, &vao_);
    *this = InstancedMesh();
}

WorldProgram::WorldProgram(const char* source, const char* defines, const char* what)
    : id(linkProgram(source, defines, what)) {
    // A uniform the program does not use gets location -1, which GL ignores when it is set, so
    // programs that use only some of these can share the type.
    viewProjection = glGetUniformLocation(id, "uViewProjection");
    toLight = glGetUniformLocation(id, "uToLight");
    eye = glGetUniformLocation(id, "uEye");
    fogColor = glGetUniformLocation(id, "uFogColor");
    fog = glGetUniformLocation(id, "uFog");
    right = glGetUniformLocation(id, "uRight");
    up = glGetUniformLocation(id, "uUp");
}

}  // namespace throng
