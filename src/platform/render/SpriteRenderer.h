#pragma once
// A flat coloured image in the world (a gate's circular panel).

#include <string>

#include "platform/scene/Table.h"

namespace throng {

class SpriteRenderer final : public Component {
    THRONG_COMPONENT(SpriteRenderer)
public:
    std::string sprite = "circle";  // a built-in shape: "circle", "square"
    Color color{1, 1, 1, 1};
    Vec2 size{1.0f, 1.0f};

    static void describe(Table<SpriteRenderer>& t) {
        t.setting("sprite", &SpriteRenderer::sprite).tooltip("circle or square");
        t.setting("color", &SpriteRenderer::color);
        t.setting("size", &SpriteRenderer::size);
    }
};

}  // namespace throng
