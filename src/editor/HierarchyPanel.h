#pragma once
// The hierarchy: the edited scene's objects as a tree. Click selects;
// double-click or F2 renames; dragging an object onto another puts it under
// that one (onto the panel's empty space: a root); the buttons and each
// row's context menu add an empty object, duplicate, delete and place a
// template of assets/templates/. Rows are drag sources for the inspector's
// reference fields too (payload kObjectPayload: the object's path).

#include <functional>
#include <string>

#include "editor/ActionLog.h"
#include "editor/EditorDocument.h"

namespace editor {

inline constexpr const char* kObjectPayload = "THRONG_OBJECT";

class HierarchyPanel {
public:
    // Draws the panel as a fixed window at (x, y), w by h pixels.
    void draw(EditorDocument& doc, ActionLog& log, float x, float y, float w, float h);
    // Starts renaming the selection (F2).
    void beginRename(EditorDocument& doc);

private:
    void row(EditorDocument& doc, ActionLog& log, throng::Object& o);
    void templateMenu(EditorDocument& doc, ActionLog& log, throng::Object* parent);

    std::string renaming_;  // the path of the object being renamed
    std::string nameBuffer_;
    bool focusRename_ = false;
    // The selection as the last frame drew it, and this frame's new one to
    // open the rows above.
    throng::Ref<throng::Object> revealed_;
    throng::Object* reveal_ = nullptr;
    // Asked during the walk, done after it: the tree is not changed under it.
    std::function<void()> pending_;
};

}  // namespace editor
