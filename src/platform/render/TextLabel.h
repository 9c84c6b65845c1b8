#pragma once
// A text label in the world: a crowd's count, a gate's "+5", a step's "X3".
// The renderer draws it over the picture where its object is, facing the
// viewer, and keeps it off the other labels (render/LabelLayout); the state
// dump shows it.

#include <string>

#include "platform/scene/Table.h"

namespace throng {

class TextLabel final : public Component {
    THRONG_COMPONENT(TextLabel)
public:
    std::string text;
    Color color{1, 1, 1, 1};
    float size = 1.0f;      // letter height in world units
    float maxWidth = 0.0f;  // widest the text may be, world units; a longer one is drawn smaller (0: no limit)

    static void describe(Table<TextLabel>& t) {
        t.setting("text", &TextLabel::text);
        t.setting("color", &TextLabel::color);
        t.setting("size", &TextLabel::size).tooltip("Letter height").range(0.01f, 100.0f);
        t.setting("maxWidth", &TextLabel::maxWidth)
            .tooltip("Widest the text may be; a longer text is drawn smaller (0: no limit)")
            .range(0.0f, 100.0f);
    }
};

}  // namespace throng
