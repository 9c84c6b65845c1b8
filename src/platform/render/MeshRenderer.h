#pragma once
// Draws a look with a material, both names in the look table (LookTable):
// the engine's unit shapes ("cube", "sphere", "quad", "cylinder") and the
// "default" material, and whatever the game adds at start. A scene file
// naming a look that is not in the table does not load; an unknown material
// draws as "default".

#include <string>

#include "platform/scene/Table.h"

namespace throng {

class MeshRenderer final : public Component {
    THRONG_COMPONENT(MeshRenderer)
public:
    std::string mesh = "cube";
    std::string material = "default";
    Color tint{1, 1, 1, 1};

    static void describe(Table<MeshRenderer>& t);
};

}  // namespace throng
