/*
 * Draws the scene's objects as a recursive tree and turns clicks, drags, buttons and menu picks
 * into edits of the document. draw() sets up the frame and calls row() for each root; row() calls
 * itself for the children. Selecting an object and starting a rename take effect at once, while an
 * edit of the tree is stored as a closure in pending_ and handed to runDeferred() after the window
 * has ended. pending_ holds one action, so a later request in the same frame replaces an earlier
 * one. The closures hold objects as Refs or paths and check them again when they run.
 */
#include "editor/HierarchyPanel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <vector>

#include "editor/FixedPanel.h"

namespace editor {

using throng::Object;

// Does nothing without an editable selection. The path kept in renaming_ is how row() finds the
// row to draw as a text field, and focusRename_ makes that field take the keyboard once.
void HierarchyPanel::beginRename(EditorDocument& doc) {
    Object* sel = doc.selected();
    if (!sel || !doc.editable(*sel)) return;
    renaming_ = doc.pathOf(*sel);
    nameBuffer_ = sel->name();
    focusRename_ = true;
}

void HierarchyPanel::templateMenu(EditorDocument& doc, ActionLog& log, Object* parent) {
    for (const std::string& file : doc.templateFiles()) {
        if (!ImGui::MenuItem(file.c_str())) continue;
        throng::Ref<Object> under(parent);
        // A null Ref alone could mean "no parent was asked for" or "the parent has gone since".
        // This flag tells them apart, so a template meant for a vanished parent is dropped and not
        // placed with no parent.
        const bool hadParent = parent != nullptr;
        pending_ = [&doc, &log, file, under, hadParent] {
            if (hadParent && !under) return;
            if (Object* made = doc.instantiate(file, under.get()))
                log.action("place " + file + " as " + doc.pathOf(*made));
        };
    }
}

void HierarchyPanel::row(EditorDocument& doc, ActionLog& log, Object& o) {
    const std::string path = doc.pathOf(o);
    // The path keeps the fixed labels below ("##node", "##rename", "row") distinct from one row to
    // the next.
    ImGui::PushID(path.c_str());
    ImGuiTreeNodeFlags flags =
        ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_OpenOnDoubleClick | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (o.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    // A selection made elsewhere (a click in the view, --select) is shown:
    // the rows above it open once, and stay as the designer leaves them.
    if (reveal_ && reveal_ != &o && reveal_->isDescendantOf(o)) ImGui::SetNextItemOpen(true);
    if (doc.selected() == &o) flags |= ImGuiTreeNodeFlags_Selected;
    bool open = false;
    if (renaming_ == path) {
        ImGui::SetNextItemWidth(-1);
        // Focus is asked for on the first frame only; asking on each frame would keep pulling the
        // keyboard back to this field.
        if (focusRename_) {
            ImGui::SetKeyboardFocusHere();
            focusRename_ = false;
        }
        const bool done = ImGui::InputText("##rename", &nameBuffer_,
                                           ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
        // Enter ends the rename, and so does losing the field in another way, such as a click
        // elsewhere. Clearing renaming_ brings the tree node back on the next frame.
        if (done || ImGui::IsItemDeactivated()) {
            throng::Ref<Object> target(o);
            const std::string name = nameBuffer_;
            renaming_.clear();
            pending_ = [&doc, &log, target, name] {
                if (target && doc.rename(*target, name)) log.action("rename to " + doc.pathOf(*target));
            };
        }
        // The children stay shown while the name is typed.
        open = o.childCount() > 0;
        // Stands in for the push that an open TreeNodeEx() makes, so the one TreePop() at the end
        // fits both branches.
        if (open) ImGui::TreePush("children");
    } else {
        const bool inactive = !o.activeSelf();
        const bool fromTemplate = !doc.editable(o);
        // The PopStyleColor() below must keep this same condition, or ImGui's style stack goes out
        // of balance.
        if (inactive || fromTemplate)
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        open = ImGui::TreeNodeEx("##node", flags, "%s", o.name().c_str());
        if (inactive || fromTemplate) ImGui::PopStyleColor();
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        // The point is 40 pixels in from the row's left edge at half its height: a row from y 100
        // to 120 gives y 110.
        log.place("hierarchy:" + path, lo.x + 40.0f, (lo.y + hi.y) * 0.5f);
        // A click on the arrow only opens or closes the row and leaves the selection alone.
        if (ImGui::IsItemClicked(ImGuiMouseButton_Left) && !ImGui::IsItemToggledOpen()) {
            if (doc.selected() != &o) log.action("select " + path);
            doc.select(&o);
        }
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && doc.editable(o)) {
            renaming_ = path;
            nameBuffer_ = o.name();
            focusRename_ = true;
        }
        if (ImGui::BeginDragDropSource()) {
            // The extra byte carries the terminating zero, which the receivers need because they
            // read the payload as a C string.
            ImGui::SetDragDropPayload(kObjectPayload, path.c_str(), path.size() + 1);
            ImGui::Text("%s", path.c_str());
            ImGui::EndDragDropSource();
        }
        if (ImGui::BeginDragDropTarget()) {
            if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(kObjectPayload)) {
                const std::string moved(static_cast<const char*>(p->Data));
                throng::Ref<Object> to(o);
                // The dragged object is known only by its path, so it is looked up when the action
                // runs; a path that finds nothing changes nothing.
                pending_ = [&doc, &log, moved, to] {
                    Object* m = doc.find(moved);
                    if (m && to && doc.reparent(*m, to.get()))
                        log.action("reparent " + moved + " to " + doc.pathOf(*m));
                };
            }
            ImGui::EndDragDropTarget();
        }
        if (ImGui::BeginPopupContextItem("row")) {
            // The menu's Rename goes through beginRename(), which works on the selection, so this
            // row has to be selected first.
            doc.select(&o);
            throng::Ref<Object> target(o);
            if (ImGui::MenuItem("Add empty child"))
                pending_ = [&doc, &log, target] {
                    if (!target) return;
                    if (Object* made = doc.addEmpty(target.get())) log.action("add " + doc.pathOf(*made));
                };
            if (ImGui::BeginMenu("Place template here")) {
                templateMenu(doc, log, &o);
                ImGui::EndMenu();
            }
            if (ImGui::MenuItem("Rename", "F2")) beginRename(doc);
            if (ImGui::MenuItem("Duplicate", "Ctrl+D"))
                pending_ = [&doc, &log, target] {
                    if (!target) return;
                    if (Object* made = doc.duplicate(*target)) log.action("duplicate as " + doc.pathOf(*made));
                };
            if (ImGui::MenuItem("Delete", "Delete"))
                pending_ = [&doc, &log, target, path] {
                    if (target && doc.remove(*target)) log.action("delete " + path);
                };
            if (o.parent() && ImGui::MenuItem("Move to the top level"))
                pending_ = [&doc, &log, target] {
                    if (target && doc.reparent(*target, nullptr)) log.action("reparent to " + doc.pathOf(*target));
                };
            ImGui::EndPopup();
        }
    }
    if (open) {
        for (std::size_t i = 0; i < o.childCount(); ++i) row(doc, log, *o.child(i));
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void HierarchyPanel::draw(EditorDocument& doc, ActionLog& log, float x, float y, float w, float h) {
    beginFixedPanel("Hierarchy", x, y, w, h);
    if (!doc.loaded()) {
        ImGui::TextWrapped("The scene did not load: see the problems below.");
        ImGui::End();
        return;
    }
    Object* sel = doc.selected();
    throng::Ref<Object> selRef(sel);
    // Set only on the frame where the selection differs from the last one drawn. On later frames
    // it is null, so row() stops forcing the ancestors open and the user can close them.
    reveal_ = sel != revealed_.get() ? sel : nullptr;
    revealed_ = selRef;
    if (ImGui::Button("Add")) {
        pending_ = [&doc, &log, selRef, hadSel = sel != nullptr] {
            if (hadSel && !selRef) return;
            if (Object* made = doc.addEmpty(selRef.get())) log.action("add " + doc.pathOf(*made));
        };
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("An empty object under the selection (or at the top level)");
    ImGui::SameLine();
    ImGui::BeginDisabled(sel == nullptr);
    if (ImGui::Button("Duplicate"))
        pending_ = [&doc, &log, selRef] {
            if (!selRef) return;
            if (Object* made = doc.duplicate(*selRef)) log.action("duplicate as " + doc.pathOf(*made));
        };
    ImGui::SameLine();
    if (ImGui::Button("Delete"))
        pending_ = [&doc, &log, selRef] {
            if (!selRef) return;
            // The path is read before the removal, since the log line needs it when the object is
            // no longer in the scene.
            const std::string path = doc.pathOf(*selRef);
            if (doc.remove(*selRef)) log.action("delete " + path);
        };
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Template")) ImGui::OpenPopup("templates");
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Place a template of assets/templates/ under the selection");
    if (ImGui::BeginPopup("templates")) {
        templateMenu(doc, log, sel);
        ImGui::EndPopup();
    }
    ImGui::Separator();
    ImGui::BeginChild("tree");
    // Walks a copy of the root list, so the loop does not depend on the scene's own vector staying
    // unchanged.
    for (Object* root : std::vector<Object*>(doc.scene()->roots)) row(doc, log, *root);
    // Dropped on the empty space under the tree: to the top level.
    ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x, std::max(ImGui::GetContentRegionAvail().y, 20.0f)));
    if (ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(kObjectPayload)) {
            const std::string moved(static_cast<const char*>(p->Data));
            pending_ = [&doc, &log, moved] {
                Object* m = doc.find(moved);
                if (m && doc.reparent(*m, nullptr)) log.action("reparent " + moved + " to " + doc.pathOf(*m));
            };
        }
        ImGui::EndDragDropTarget();
    }
    // The last item is still the Dummy filling the space under the tree, so a click there clears
    // the selection.
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) doc.select(nullptr);
    ImGui::EndChild();
    ImGui::End();
    runDeferred(pending_);
}

}  // namespace editor
