#pragma once
// The inspector: the selected object's name, active flag and transform,
// then each component under a collapsing header with its enabled box and
// its fields, made from the component's table: headings, tooltips, slider
// ranges, a widget by the field's kind (number, boolean, text, vector,
// colour, enumeration, reference, list), run-time state greyed and read
// only. A header's context menu holds the component's editor commands and
// "Remove component"; "Add component" offers every registered type.
//
// Every edit goes through the table as a scene file would set the field
// (throng::setField), as one undo point per field being dragged or typed.

#include <functional>
#include <string>

#include "editor/ActionLog.h"
#include "editor/EditorDocument.h"

namespace editor {

class InspectorPanel {
public:
    void draw(EditorDocument& doc, ActionLog& log, float x, float y, float w, float h);
    // The spline's segment buttons ("Add segment", "Remove last segment"):
    // what they do to the selected spline; `add` false removes the last one.
    std::function<void(throng::Component& spline, bool add)> splineSegments;

private:
    void objectHeader(EditorDocument& doc, ActionLog& log, throng::Object& o);
    void component(EditorDocument& doc, ActionLog& log, throng::Component& c, int index);
    void addComponentButton(EditorDocument& doc, ActionLog& log, throng::Object& o);

    std::string nameBuffer_, nameOf_;
    std::string filter_;
    // Asked while the panel draws, done after: the scene may be reloaded.
    std::function<void()> pending_;
};

}  // namespace editor
