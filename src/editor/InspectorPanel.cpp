/*
 * Shows the selected object's header and components as widgets and turns each change into a
 * deferred edit of the document. For a component, each field is dumped to a Json value,
 * editValue() picks a widget from the field's kind and the value's type and edits that copy, and a
 * changed copy goes back through throng::setField() inside doc.change(). Lists and records recurse
 * through editValue(). Requests are stored in pending_, which holds one action and is handed to
 * runDeferred() after the window has ended, so the objects being drawn are not altered midway.
 */
#include "editor/InspectorPanel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/Edit.h"
#include "editor/FixedPanel.h"
#include "editor/HierarchyPanel.h"
#include "platform/scene/Table.h"

namespace editor {

using throng::Json;
using throng::Object;

namespace {

// What a field's widget needs to know besides its value.
struct FieldLook {
    std::string kind;  // the codec's type name: "number", "[x, y, z]", "list of ..."
    std::vector<std::string> choices;
    bool hasRange = false;
    float lo = 0, hi = 0;
};

// rfind() with position 0 can match only at the start, so the rest of the string is not searched.
bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// Adds the object before its children, so the combo lists paths in the order of the fully opened
// tree.
void collectPaths(EditorDocument& doc, const Object& o, std::vector<std::string>& out) {
    out.push_back(doc.pathOf(o));
    for (const Object* c : o.children()) collectPaths(doc, *c, out);
}

// The objects a reference field may name: for a component reference, those
// carrying a component of that name (all of them when none does, since the
// field may take a base type).
std::vector<std::string> referenceCandidates(EditorDocument& doc, const std::string& kind) {
    std::vector<std::string> all;
    for (const Object* r : doc.scene()->roots) collectPaths(doc, *r, all);
    // The component's name is what stands before this suffix: "TrackSpline reference" has 21
    // characters, less 10 leaves "TrackSpline". A plain "object reference", or a kind without the
    // suffix, gets the whole list.
    const std::string suffix = " reference";
    if (kind == "object reference" || kind.size() <= suffix.size() || !kind.ends_with(suffix)) return all;
    const std::string type = kind.substr(0, kind.size() - suffix.size());
    std::vector<std::string> with;
    for (const std::string& p : all)
        if (Object* o = doc.find(p); o && throng::detail::findComponentByName(*o, type)) with.push_back(p);
    return with.empty() ? all : with;
}

// A reference (or template) as a combo of the hierarchy's objects, which an
// object dragged from the hierarchy also sets.
bool editReference(EditorDocument& doc, const char* label, const FieldLook& look, Json& v) {
    const bool isTemplate = startsWith(look.kind, "template");
    // A null shows as "None" and a string as itself; another value shows as its JSON text. The
    // entries below are marked as selected by comparing with this text.
    std::string shown = v.is_null() ? "None" : v.is_string() ? v.get<std::string>() : v.dump();
    bool changed = false;
    if (ImGui::BeginCombo(label, shown.c_str())) {
        if (ImGui::Selectable("None", v.is_null())) {
            v = nullptr;
            changed = true;
        }
        if (isTemplate)
            for (const std::string& file : doc.templateFiles()) {
                const std::string name = "templates/" + file;
                if (ImGui::Selectable(name.c_str(), shown == name)) {
                    v = Json{{"file", file}};
                    changed = true;
                }
            }
        // A template field may also name an object of the scene, so it gets the unfiltered list as
        // well.
        for (const std::string& p : referenceCandidates(doc, isTemplate ? "object reference" : look.kind)) {
            if (ImGui::Selectable(p.c_str(), shown == p)) {
                v = p;
                changed = true;
            }
        }
        ImGui::EndCombo();
    }
    if (ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(kObjectPayload)) {
            v = std::string(static_cast<const char*>(p->Data));
            changed = true;
        }
        ImGui::EndDragDropTarget();
    }
    return changed;
}

bool editValue(EditorDocument& doc, const char* label, const FieldLook& look, Json& v);

// A list: each item with its widget and a remove button, and an add button
// that copies the last item (or makes an empty one).
bool editList(EditorDocument& doc, const char* label, const FieldLook& look, Json& v) {
    bool changed = false;
    FieldLook item = look;
    // Drops the 8 characters of "list of ", so "list of number" gives items of kind "number".
    // Choices and range are carried over from the list's own look.
    item.kind = startsWith(look.kind, "list of ") ? look.kind.substr(8) : std::string();
    // The label alone is the node's ID and the count is only displayed, so adding or removing an
    // item does not reset whether the list is open.
    const bool open = ImGui::TreeNodeEx(label, ImGuiTreeNodeFlags_DefaultOpen, "%s (%zu)", label, v.size());
    if (open) {
        // The removal waits until the loop is over; erasing inside it would shift the items still
        // to be drawn under other indices.
        int removeAt = -1;
        for (std::size_t i = 0; i < v.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::SmallButton("-")) removeAt = static_cast<int>(i);
            ImGui::SameLine();
            const std::string itemLabel = std::to_string(i);
            if (editValue(doc, itemLabel.c_str(), item, v[i])) changed = true;
            ImGui::PopID();
        }
        if (removeAt >= 0) {
            v.erase(static_cast<std::size_t>(removeAt));
            changed = true;
        }
        if (ImGui::SmallButton("+")) {
            // An empty list has no item to copy, so the first one is made from the kind. A kind
            // that matches nothing below stays null, which editValue() shows as a reference combo.
            Json fresh = v.empty() ? Json() : v.back();
            if (v.empty()) {
                if (item.kind == "number" || item.kind == "integer")
                    fresh = 0;
                else if (item.kind == "boolean")
                    fresh = false;
                else if (item.kind == "text")
                    fresh = "";
                else if (item.kind == "[x, y]")
                    fresh = Json::array({0.0, 0.0});
                else if (item.kind == "[x, y, z]" || startsWith(item.kind, "Euler"))
                    fresh = Json::array({0.0, 0.0, 0.0});
                else if (item.kind == "[r, g, b, a]")
                    fresh = Json::array({1.0, 1.0, 1.0, 1.0});
                else if (!item.choices.empty())
                    fresh = item.choices.front();
            }
            v.push_back(fresh);
            changed = true;
        }
        ImGui::TreePop();
    }
    return changed;
}

bool editFloats(const char* label, const FieldLook& look, Json& v) {
    // The last entry starts at 1, so a colour holding three numbers is shown with full alpha.
    float f[4] = {0, 0, 0, 1};
    const int n = static_cast<int>(std::min<std::size_t>(v.size(), 4));
    for (int i = 0; i < n; ++i) f[i] = v[static_cast<std::size_t>(i)].get<float>();
    bool changed = false;
    // Four numbers get the colour widget whatever the kind says; two and three get plain drag
    // fields.
    if (n == 4 || look.kind == "[r, g, b, a]")
        changed = ImGui::ColorEdit4(label, f);
    else if (n == 3)
        changed = ImGui::DragFloat3(label, f, 0.05f);
    else if (n == 2)
        changed = ImGui::DragFloat2(label, f, 0.05f);
    // Only the entries that were read are written back, so the array keeps its length.
    if (changed)
        for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = f[i];
    return changed;
}

bool editValue(EditorDocument& doc, const char* label, const FieldLook& look, Json& v) {
    // The kind is tested before the value's type because a reference's value is just a string or
    // null. Lists and records ("{...") may mention references inside their kind, so they are
    // passed on to the array and object branches, which come back here for each item.
    if (look.kind.find("reference") != std::string::npos && !startsWith(look.kind, "list of") &&
        !startsWith(look.kind, "{"))
        return editReference(doc, label, look, v);
    if (startsWith(look.kind, "template")) return editReference(doc, label, look, v);
    if (!look.choices.empty() && (v.is_string() || v.is_number())) {
        // Numbers are turned into text so they can be compared with the choices; a pick is stored
        // as the choice's text.
        const std::string now = v.is_string() ? v.get<std::string>() : v.dump();
        bool changed = false;
        if (ImGui::BeginCombo(label, now.c_str())) {
            for (const std::string& c : look.choices)
                if (ImGui::Selectable(c.c_str(), c == now)) {
                    v = c;
                    changed = true;
                }
            ImGui::EndCombo();
        }
        return changed;
    }
    if (v.is_boolean()) {
        bool b = v.get<bool>();
        if (!ImGui::Checkbox(label, &b)) return false;
        v = b;
        return true;
    }
    // Has to come before the is_number() branch, since that test is true for integers too.
    if (v.is_number_integer() || (look.kind == "integer" && v.is_number())) {
        int i = v.get<int>();
        const bool changed = look.hasRange
                                 ? ImGui::SliderInt(label, &i, static_cast<int>(look.lo), static_cast<int>(look.hi))
                                 : ImGui::DragInt(label, &i);
        if (changed) v = i;
        return changed;
    }
    if (v.is_number()) {
        float f = v.get<float>();
        const bool changed =
            look.hasRange ? ImGui::SliderFloat(label, &f, look.lo, look.hi) : ImGui::DragFloat(label, &f, 0.05f);
        if (changed) v = f;
        return changed;
    }
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (!ImGui::InputText(label, &s)) return false;
        v = s;
        return true;
    }
    if (v.is_array()) {
        // The empty case is excluded by hand because all_of() is true for an empty range.
        const bool allNumbers =
            !v.empty() && v.size() <= 4 && std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); });
        // The kind decides between a vector and a list of the same shape: three numbers of kind
        // "[x, y, z]" become one row of drags, while three of kind "list of number" go to
        // editList() with their add and remove buttons.
        const bool vectorKind = startsWith(look.kind, "[") || startsWith(look.kind, "Euler");
        if (allNumbers && vectorKind) return editFloats(label, look, v);
        return editList(doc, label, look, v);
    }
    if (v.is_object()) {
        bool changed = false;
        if (ImGui::TreeNodeEx(label, ImGuiTreeNodeFlags_DefaultOpen)) {
            // The entries are references into v, so an inner edit changes the record in place.
            // Inner values start with an empty kind, and their widget then follows from their JSON
            // type.
            for (auto& [key, value] : v.items()) {
                FieldLook inner;
                // A nested record's lists of references ("items") say so in the kind.
                if (look.kind.find("list of object references") != std::string::npos && value.is_array())
                    inner.kind = "list of object reference";
                if (editValue(doc, key.c_str(), inner, value)) changed = true;
            }
            ImGui::TreePop();
        }
        return changed;
    }
    if (v.is_null()) {
        FieldLook asRef = look;
        // A null has no type to go by, so without a kind it is offered as an object reference.
        if (asRef.kind.empty()) asRef.kind = "object reference";
        return editReference(doc, label, asRef, v);
    }
    // Values that fit no branch above are shown as text and cannot be edited.
    ImGui::Text("%s: %s", label, v.dump().c_str());
    return false;
}

// Rewrites strings in place, through nested arrays: "templates/tree.json" loses its first 10
// characters and becomes {"file": "tree.json"}. Nulls, objects and other strings are left as they
// are, so a value picked in editReference() passes through unchanged.
void asTemplateFiles(Json& v) {
    if (v.is_array()) {
        for (Json& e : v) asTemplateFiles(e);
    } else if (v.is_string() && startsWith(v.get<std::string>(), "templates/")) {
        v = Json{{"file", v.get<std::string>().substr(10)}};
    }
}

// Refers to the last item drawn, so it must be called right after the field's widget.
void tooltipOf(const throng::FieldDesc& f) {
    if (!f.tooltip.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", f.tooltip.c_str());
}

}  // namespace

void InspectorPanel::objectHeader(EditorDocument& doc, ActionLog& log, Object& o) {
    const std::string path = doc.pathOf(o);
    if (nameOf_ != path || !ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows)) {
        // Another path means another object, or a renamed or moved one, so the text is loaded
        // afresh.
        if (nameOf_ != path) nameBuffer_ = o.name();
        nameOf_ = path;
    }
    throng::Ref<Object> target(o);
    const bool editable = doc.editable(o);
    ImGui::BeginDisabled(!editable);
    ImGui::InputText("Name", &nameBuffer_);
    // True once, when the field is left after a change, so a typed name becomes one rename and not
    // one per key.
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        const std::string name = nameBuffer_;
        pending_ = [&doc, &log, target, name] {
            if (target && doc.rename(*target, name)) log.action("rename to " + doc.pathOf(*target));
        };
    }
    // Follows the document while nobody is typing. The pending_ test matters on the frame the
    // field is left: the rename has not run yet, and copying o.name() would bring the old name
    // back. If the rename does not take, the next frame shows the object's real name again.
    if (!ImGui::IsItemActive() && nameBuffer_ != o.name() && !pending_) nameBuffer_ = o.name();
    bool active = o.activeSelf();
    if (ImGui::Checkbox("Active", &active))
        pending_ = [&doc, target, active] {
            if (target) doc.change("Set active", [&] { target->setActive(active); });
        };
    ImGui::Text("%s", path.c_str());
    ImGui::Spacing();
    ImGui::TextDisabled("Transform");
    ImGui::Separator();
    // The widgets work on copies taken from the object on each frame; the object itself changes
    // only when the deferred action runs.
    float p[3] = {o.localPosition().x, o.localPosition().y, o.localPosition().z};
    const throng::Vec3 e = o.localEulerAngles();
    float r[3] = {e.x, e.y, e.z};
    float s[3] = {o.localScale().x, o.localScale().y, o.localScale().z};
    if (ImGui::DragFloat3("Position", p, 0.05f)) {
        const throng::Vec3 v(p[0], p[1], p[2]);
        // The key, path plus "#position", stays the same from frame to frame of a drag, so the
        // many small changes can count as one undo point. Rotation and scale use keys of their
        // own.
        pending_ = [&doc, &log, target, v, path] {
            if (target && doc.change(
                              "Move", [&] { target->setLocalPosition(v); }, path + "#position"))
                log.action("set " + path + "#position");
        };
    }
    {
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        log.place("inspector:position", lo.x + 20.0f, (lo.y + hi.y) * 0.5f);
    }
    if (ImGui::DragFloat3("Rotation", r, 0.5f)) {
        const throng::Vec3 v(r[0], r[1], r[2]);
        pending_ = [&doc, target, v, path] {
            if (target)
                doc.change(
                    "Rotate", [&] { target->setLocalEulerAngles(v); }, path + "#euler");
        };
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Euler angles in degrees, applied about z, then x, then y");
    if (ImGui::DragFloat3("Scale", s, 0.02f)) {
        const throng::Vec3 v(s[0], s[1], s[2]);
        pending_ = [&doc, target, v, path] {
            if (target)
                doc.change(
                    "Scale", [&] { target->setLocalScale(v); }, path + "#scale");
        };
    }
    ImGui::EndDisabled();
    if (!editable) ImGui::TextWrapped("This object comes from its template; change the template or the instance.");
}

void InspectorPanel::component(EditorDocument& doc, ActionLog& log, throng::Component& c, int index) {
    const std::string type(c.typeName());
    // Two components of the same type would share their labels; the index keeps their widgets
    // apart.
    ImGui::PushID(index);
    throng::Ref<throng::Component> target(c);
    bool enabled = c.enabled();
    if (ImGui::Checkbox("##enabled", &enabled))
        pending_ = [&doc, target, enabled] {
            if (target) doc.change("Switch " + std::string(target->typeName()), [&] { target->setEnabled(enabled); });
        };
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Enabled");
    ImGui::SameLine();
    const bool open =
        ImGui::CollapsingHeader(type.c_str(), ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_AllowItemOverlap);
    {
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        log.place("component:" + type, lo.x + 60.0f, (lo.y + hi.y) * 0.5f);
    }
    if (ImGui::BeginPopupContextItem("commands")) {
        for (const std::string& command : app::editorCommandsOf(c)) {
            if (ImGui::MenuItem(command.c_str()))
                pending_ = [&doc, &log, target, command] {
                    if (!target) return;
                    // The description is put together before the command runs, because the command
                    // may change the object or its path.
                    const std::string what =
                        command + " on " + doc.pathOf(target->object()) + "#" + std::string(target->typeName());
                    if (doc.runCommand(*target, command)) log.action("command " + what);
                };
            const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
            log.place("menu:" + command, (lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
        }
        ImGui::Separator();
        if (ImGui::MenuItem("Remove component"))
            pending_ = [&doc, &log, target, type] {
                // The type was copied as a string earlier, so the log line does not need the
                // component after its removal.
                if (target && doc.removeComponent(*target)) log.action("remove component " + type);
            };
        ImGui::EndPopup();
    }
    if (open) {
        const bool editable = doc.editable(c.object());
        // References are dumped as the same paths that the combos list, which lets the current one
        // be marked as selected.
        const throng::DumpContext ctx{[&doc](const Object& o) { return doc.pathOf(o); }};
        for (const auto& f : c.type().fields) {
            if (!f->heading.empty()) {
                ImGui::Spacing();
                ImGui::TextDisabled("%s", f->heading.c_str());
                ImGui::Separator();
            }
            FieldLook look{f->typeName(), f->choices(), f->hasRange, f->rangeMin, f->rangeMax};
            // This is a copy: the widget edits it freely, and the component sees nothing until
            // setField() runs.
            Json value = f->dump(c, ctx);
            const bool state = f->role == throng::FieldRole::State;
            ImGui::PushID(f->name.c_str());
            ImGui::BeginDisabled(state || !editable);
            const bool changed = editValue(doc, f->name.c_str(), look, value);
            ImGui::EndDisabled();
            tooltipOf(*f);
            ImGui::PopID();
            // The conditions that grey the widget are tested again, so a run-time or
            // template-owned field is not set even if its widget reports a change.
            if (changed && !state && editable) {
                // The dump names a template file "templates/<file>"; the
                // field is set as a scene file says it, {"file": "<file>"}.
                if (startsWith(look.kind, "template") || startsWith(look.kind, "list of template"))
                    asTemplateFiles(value);
                // The closure runs after this loop, so it takes the name, value and key by copy.
                // The key has the form "path#TrackSpline.field" and is both the key for
                // doc.change() and the log's text.
                const std::string field = f->name;
                const std::string key = doc.pathOf(c.object()) + "#" + type + "." + field;
                pending_ = [&doc, &log, target, field, value, key] {
                    if (!target) return;
                    // The world is asked for when the action runs, not captured while drawing.
                    throng::World& world = doc.world();
                    if (doc.change(
                            "Set " + std::string(target->typeName()) + "." + field,
                            [&] { throng::setField(world, *target, field, value); }, key))
                        log.action("set " + key + " = " + value.dump());
                };
            }
        }
        if (type == "TrackSpline") {
            // The buttons need the callback to be set from outside. The closures test it again and
            // reach it through this panel, which also owns pending_.
            ImGui::BeginDisabled(!splineSegments || !editable);
            if (ImGui::Button("Add segment"))
                pending_ = [this, &log, target] {
                    if (target && splineSegments) {
                        splineSegments(*target, true);
                        log.action("add segment");
                    }
                };
            ImGui::SameLine();
            if (ImGui::Button("Remove last segment"))
                pending_ = [this, &log, target] {
                    if (target && splineSegments) {
                        splineSegments(*target, false);
                        log.action("remove last segment");
                    }
                };
            ImGui::EndDisabled();
        }
    }
    ImGui::PopID();
}

void InspectorPanel::addComponentButton(EditorDocument& doc, ActionLog& log, Object& o) {
    ImGui::Spacing();
    if (ImGui::Button("Add component", ImVec2(-1, 0))) {
        // Each opening starts from the full list, not from the last search.
        filter_.clear();
        ImGui::OpenPopup("add component");
    }
    if (ImGui::BeginPopup("add component")) {
        // Applies to the item that follows, and only on the popup's first frame, so the search box
        // can be typed into at once without holding the keyboard afterwards.
        if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
        ImGui::InputTextWithHint("##filter", "search", &filter_);
        // Both sides are compared in lower case, so "spl" finds "TrackSpline", while the box keeps
        // the text as typed. The unsigned char parameter matters because tolower() is undefined
        // for negative values.
        std::string lowered = filter_;
        std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                       [](unsigned char ch) { return std::tolower(ch); });
        ImGui::BeginChild("types", ImVec2(260, 300));
        throng::Ref<Object> target(o);
        for (const std::string& type : EditorDocument::addableTypes()) {
            std::string low = type;
            std::transform(low.begin(), low.end(), low.begin(), [](unsigned char ch) { return std::tolower(ch); });
            if (!lowered.empty() && low.find(lowered) == std::string::npos) continue;
            if (ImGui::Selectable(type.c_str())) {
                pending_ = [&doc, &log, target, type] {
                    if (target && doc.addComponent(*target, type)) log.action("add component " + type);
                };
                ImGui::CloseCurrentPopup();
            }
        }
        ImGui::EndChild();
        ImGui::EndPopup();
    }
}

void InspectorPanel::draw(EditorDocument& doc, ActionLog& log, float x, float y, float w, float h) {
    beginFixedPanel("Inspector", x, y, w, h);
    Object* o = doc.selected();
    if (!o) {
        ImGui::TextDisabled("Nothing selected");
    } else {
        // A negative width leaves 130 pixels at the right edge for the labels.
        ImGui::PushItemWidth(-130);
        objectHeader(doc, log, *o);
        int i = 0;
        // Collects the pointers first, so the loop does not run over the object's own component
        // list.
        for (const auto& c : std::vector<throng::Component*>([&] {
                 std::vector<throng::Component*> list;
                 for (const auto& comp : o->components()) list.push_back(comp.get());
                 return list;
             }()))
            component(doc, log, *c, i++);
        if (doc.editable(*o)) addComponentButton(doc, log, *o);
        ImGui::PopItemWidth();
    }
    ImGui::End();
    // Runs after End() on the path without a selection too, so an action is not held back by an
    // empty panel.
    runDeferred(pending_);
}

}  // namespace editor
