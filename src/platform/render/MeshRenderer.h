#pragma once
// Draws a mesh with a material. Meshes are built-in shapes ("cube",
// "sphere", "runner", "diamond", "stairStep", ...) and materials are names
// in the renderer's material table ("lightOn", "lightOff", "track", ...).

#include <string>

#include "platform/scene/Table.h"

namespace throng {

class MeshRenderer : public Component {
    THRONG_COMPONENT(MeshRenderer)
public:
    std::string mesh = "cube";
    std::string material = "default";
    Color tint{1, 1, 1, 1};

    static void describe(Table<MeshRenderer>& t) {
        t.setting("mesh", &MeshRenderer::mesh).tooltip("Built-in mesh name");
        t.setting("material", &MeshRenderer::material).tooltip("Material name");
        t.setting("tint", &MeshRenderer::tint);
    }
};

}  // namespace throng
