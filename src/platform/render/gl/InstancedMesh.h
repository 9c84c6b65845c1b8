#pragma once
// The world pass's GL meshes and programs: a mesh drawn in instances (the
// models, each instance a place, a colour, shading and a pose) and the spot
// quad (each instance a Spot). Needs a current GL context.

#include <cstddef>
#include <cstdint>

#include "platform/render/Meshes.h"
#include "platform/render/Spots.h"

namespace throng {

// One instance of a model, as the world shader takes it.
struct Instance {
    float model[16];
    float color[4];
    float look[4];  // pattern, its scales, gloss
    float pose[4];  // state, seconds in it, phase seed
};

class InstancedMesh {
public:
    // A model's mesh with the Instance layout.
    static InstancedMesh model(const MeshData& data, bool changing);
    // The spot quad with the Spot layout.
    static InstancedMesh spotQuad();

    // Replaces a model's vertices (a track made again).
    void upload(const MeshData& data, bool changing);
    // One instanced call; none when the mesh or `count` is empty. Counts
    // the call and the instances.
    void draw(const void* instances, std::size_t instanceSize, std::size_t count, int& drawCalls,
              int& instanceCount) const;
    bool empty() const { return indexCount_ == 0; }
    // The vertices one instance runs the vertex stage on.
    int vertexCount() const { return vertexCount_; }
    void release();

private:
    unsigned int vao_ = 0, vertices_ = 0, indices_ = 0, instances_ = 0;
    int indexCount_ = 0;
    int vertexCount_ = 0;
};

// A linked world or spot program and its uniforms' places.
struct WorldProgram {
    unsigned int id = 0;
    int viewProjection = -1, toLight = -1, eye = -1, fogColor = -1, fog = -1, right = -1, up = -1;
    WorldProgram() = default;
    WorldProgram(const char* source, const char* defines, const char* what);
};

}  // namespace throng
