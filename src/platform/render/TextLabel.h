#pragma once
// A text label: in the world (a crowd's count, a gate's "+5") or on the
// interface. The renderer draws it; the state dump shows it.

#include <string>

#include "platform/scene/Table.h"

namespace throng {

class TextLabel : public Component {
    THRONG_COMPONENT(TextLabel)
public:
    std::string text;
    Color color{1, 1, 1, 1};
    float size = 1.0f;  // letter height in world units (or interface units)

    static void describe(Table<TextLabel>& t) {
        t.setting("text", &TextLabel::text);
        t.setting("color", &TextLabel::color);
        t.setting("size", &TextLabel::size).tooltip("Letter height").range(0.01f, 100.0f);
    }
};

}  // namespace throng
