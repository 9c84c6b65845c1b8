/*
 * Edits one scene as live objects while keeping its saveable text at hand. open reads the file and
 * loadText builds the scene together with a writer for it. Each edit, from addEmpty to runCommand,
 * hands a lambda to change, which takes a text snapshot, runs the lambda and then tries a write; a
 * throw in either step loads the snapshot back. undo and redo pass snapshots between two stacks
 * through the same loadText. Since a load replaces the objects, pointers taken before a turn back
 * or an undo must not be used after it; the selection crosses as a path.
 */
#include "editor/EditorDocument.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "app/AtomicFile.h"
#include "app/Edit.h"
#include "game/GameComponents.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"

namespace editor {

namespace fs = std::filesystem;
using throng::Object;

namespace {
// The world is put in edit mode before anything is built in it, and the
// component types are known before any scene is read.
throng::SceneLoader& editingLoader(throng::World& world, const throng::Assets& assets) {
    // The order counts: types first, then the mode, then the loader, which is returned as a
    // reference and kept for the document's whole life.
    registerAllComponents();
    world.setMode(throng::WorldMode::Edit);
    return throng::SceneManager::install(world, assets).loader();
}
}  // namespace

// world_ and assets_ are declared before loader_, so both exist when editingLoader uses them.
// Moving loader_ above them in the class would break this.
EditorDocument::EditorDocument(const fs::path& assetsRoot)
    : assets_(assetsRoot), loader_(editingLoader(world_, assets_)) {}

EditorDocument::~EditorDocument() = default;

bool EditorDocument::open(const fs::path& file) {
    // All state of the previous document goes before the file is read, so its undo points cannot
    // be applied to the new file even when opening fails.
    file_ = file;
    problems_.clear();
    undo_.clear();
    redo_.clear();
    mergeKey_.clear();
    dirty_ = false;
    selected_.reset();
    // Binary mode keeps the bytes as they are on disk; savedText_ is later compared with written
    // text to decide whether the document is dirty.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        scene_ = nullptr;
        writer_.reset();
        problem(file.string() + ": cannot open the file (does it exist?)");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    savedText_ = text.str();
    return loadText(savedText_, {});
}

// Shared by open, undo, redo, reloadFrom and each turn back. It leaves the undo stacks, the merge
// key and dirty_ alone, so the caller sets those to fit its own case.
bool EditorDocument::loadText(const std::string& text, const std::string& selection) {
    try {
        throng::Scene& s = loader_.loadReplacingText(file_, text);
        // The old scene's objects are gone with the load; nothing points at them.
        writer_.reset();
        scene_ = &s;
        writer_ = std::make_unique<throng::SceneWriter>(world_, s, loader_, text);
        // The designer cannot change a template's own objects here (see
        // editable()); what code changes in them is derived, and not saved.
        writer_->keepTemplateOwnAsLoaded(true);
    } catch (const throng::SceneLoadError& e) {
        for (const std::string& p : e.problems) problem(p);
        return false;
    } catch (const throng::SceneWriteError& e) {
        // The scene loaded but no writer could be made for it. Both pointers are dropped so that
        // the document counts as empty and saveAs refuses.
        problem(file_.string() + ": " + e.what());
        writer_.reset();
        scene_ = nullptr;
        return false;
    }
    // Looked up only now, because find searches scene_, which must already be the new scene.
    selected_ = throng::Ref<Object>(selection.empty() ? nullptr : find(selection));
    return true;
}

Object* EditorDocument::selected() const { return selected_.get(); }

void EditorDocument::select(Object* o) { selected_ = throng::Ref<Object>(o); }

Object* EditorDocument::find(const std::string& path) const {
    return scene_ ? world_.findInScene(*scene_, path) : nullptr;
}

std::string EditorDocument::text() const {
    if (!writer_) throw throng::SceneWriteError("the document is empty: its file did not load");
    return writer_->write();
}

// Leaves `what` empty for the caller to fill in. Throws when the scene cannot be written, so
// callers take the snapshot before they touch a stack.
EditorDocument::Snapshot EditorDocument::snapshotNow() const {
    Object* sel = selected();
    return Snapshot{text(), sel ? world_.pathOf(*sel) : std::string(), {}};
}

bool EditorDocument::restore(const Snapshot& s) { return loadText(s.text, s.selection); }

bool EditorDocument::beginChange(const std::string& what, const std::string& mergeKey) {
    if (!scene_) return false;
    // A merged change adds no snapshot: dragging one field over 30 frames with one key leaves a
    // single undo point, from before the first frame. redo_ and dirty_ need no update here, since
    // undo, redo and saving clear the key and so force a new point.
    if (!mergeKey.empty() && mergeKey == mergeKey_ && !undo_.empty()) return changeOpen_ = true;
    changeOpen_ = false;
    try {
        Snapshot s = snapshotNow();
        s.what = what;
        undo_.push_back(std::move(s));
    } catch (const throng::SceneWriteError& e) {
        problem(std::string("cannot ") + what + ": " + e.what());
        return false;
    }
    // The undone changes led on from a state that this change departs from, so they can no longer
    // be redone.
    redo_.clear();
    mergeKey_ = mergeKey;
    dirty_ = true;
    return changeOpen_ = true;
}

bool EditorDocument::endChange() {
    if (!scene_) return false;
    // Taken and cleared in one step. Without an open change the top of undo_ belongs to some
    // earlier edit, so a failed write is then only reported and nothing is turned back.
    const bool open = std::exchange(changeOpen_, false);
    try {
        (void)writer_->write();
        return true;
    } catch (const throng::SceneWriteError& e) {
        if (!open) {
            problem(std::string("the scene cannot be saved as it is: ") + e.what());
            return false;
        }
        // Copied before the pop destroys it. For merged changes this is the shared point, so the
        // whole run is turned back, not just its last step.
        const Snapshot back = undo_.back();
        undo_.pop_back();
        mergeKey_.clear();
        problem(back.what + " was turned back: " + e.what());
        restore(back);
        // Compared by text rather than set to true: a document that matched its saved text before
        // the refused change is not dirty afterwards.
        dirty_ = back.text != savedText_;
        return false;
    }
}

bool EditorDocument::change(const std::string& what, const std::function<void()>& fn, const std::string& mergeKey) {
    if (!beginChange(what, mergeKey)) return false;
    try {
        fn();
    } catch (const std::exception& e) {
        // fn may have done half its work before it threw. Loading the snapshot drops that half,
        // and popping it keeps a change that did not stay out of the undo list.
        const Snapshot back = undo_.back();
        undo_.pop_back();
        mergeKey_.clear();
        problem(what + " failed and was turned back: " + e.what());
        restore(back);
        dirty_ = back.text != savedText_;
        return false;
    }
    return endChange();
}

std::string EditorDocument::undoName() const { return undo_.empty() ? std::string() : undo_.back().what; }
std::string EditorDocument::redoName() const { return redo_.empty() ? std::string() : redo_.back().what; }

bool EditorDocument::undo() {
    if (undo_.empty() || !scene_) return false;
    Snapshot now;
    try {
        // The present state is captured before anything is popped, so a scene that cannot be
        // written leaves both stacks as they were.
        now = snapshotNow();
    } catch (const throng::SceneWriteError& e) {
        problem(std::string("cannot undo: ") + e.what());
        return false;
    }
    Snapshot back = std::move(undo_.back());
    undo_.pop_back();
    // The name moves along with the change: undoing "Rename Box" makes redoName return "Rename
    // Box".
    now.what = back.what;
    // A drag that goes on after an undo with the same key must start its own point, not join one
    // made before the undo.
    mergeKey_.clear();
    if (!restore(back)) return false;
    redo_.push_back(std::move(now));
    dirty_ = back.text != savedText_;
    return true;
}

bool EditorDocument::redo() {
    if (redo_.empty() || !scene_) return false;
    Snapshot now;
    try {
        now = snapshotNow();
    } catch (const throng::SceneWriteError& e) {
        problem(std::string("cannot redo: ") + e.what());
        return false;
    }
    // The mirror of undo: the present state goes to undo_ under the same name, and only once the
    // load has succeeded.
    Snapshot next = std::move(redo_.back());
    redo_.pop_back();
    now.what = next.what;
    mergeKey_.clear();
    if (!restore(next)) return false;
    undo_.push_back(std::move(now));
    dirty_ = next.text != savedText_;
    return true;
}

std::string EditorDocument::title() const {
    return (file_.empty() ? std::string("untitled") : file_.filename().string()) + (dirty_ ? "*" : "");
}

bool EditorDocument::reloadFrom(const std::string& text) {
    Object* sel = selected();
    return loadText(text, sel ? world_.pathOf(*sel) : std::string());
}

bool EditorDocument::save() { return saveAs(file_); }

// file_, savedText_ and dirty_ change only after the write has succeeded, so a failed save leaves
// the document on its old file and still dirty. Clearing the merge key makes the next change take
// a new undo point, which also marks the document dirty again.
bool EditorDocument::saveAs(const fs::path& file) {
    if (!scene_) {
        problem("nothing saved: " + file_.string() + " did not load, and saving would lose what it holds");
        return false;
    }
    try {
        const std::string written = text();
        app::writeFileAtomically(file, written);
        file_ = file;
        savedText_ = written;
        dirty_ = false;
        mergeKey_.clear();
        return true;
    } catch (const std::exception& e) {
        problem(std::string("not saved: ") + e.what());
        return false;
    }
}

// False for an empty document too, so edits guarded by this are refused when there is no writer.
bool EditorDocument::editable(const Object& o) const { return writer_ && !writer_->isTemplateOwn(o); }

Object* EditorDocument::addEmpty(Object* parent, const std::string& name) {
    Object* made = nullptr;
    if (parent && !editable(*parent)) {
        problem("'" + world_.pathOf(*parent) +
                "' comes from its template: add to the instance itself, or to the template");
        return nullptr;
    }
    // `made` is returned only when the change stayed, as a turn back replaces the scene the new
    // object was in. Selecting after the change leaves the former selection in the snapshot, and
    // undo brings that back.
    if (!change("Add " + name, [&] { made = &world_.createObject(name, parent); })) return nullptr;
    select(made);
    return made;
}

bool EditorDocument::remove(Object& o) {
    if (!editable(o)) {
        problem("'" + world_.pathOf(o) +
                "' comes from its template; remove the whole instance, or change the template");
        return false;
    }
    const std::string name = o.name();
    throng::Ref<Object> target(o);
    const bool ok = change("Delete " + name, [&] { world_.destroyImmediate(*target); });
    if (ok && !selected_) selected_.reset();
    return ok;
}

Object* EditorDocument::duplicate(Object& o) {
    if (!editable(o)) {
        problem("'" + world_.pathOf(o) +
                "' comes from its template and cannot be copied beside its template's objects");
        return nullptr;
    }
    Object* made = nullptr;
    throng::Ref<Object> original(o);
    // The copy goes under the original's own parent, so the two are siblings.
    if (!change("Duplicate " + o.name(), [&] { made = &world_.clone(*original, original->parent()); })) return nullptr;
    select(made);
    return made;
}

bool EditorDocument::refusedInTemplate(const Object& o) {
    if (editable(o)) return false;
    problem("'" + world_.pathOf(o) +
            "' comes from its template, which a scene file cannot change; change the template");
    return true;
}

bool EditorDocument::rename(Object& o, const std::string& name) {
    // An empty or unchanged name returns false without a problem or an undo point. The template
    // check comes last because it reports a problem, which only a real rename deserves.
    if (name.empty() || name == o.name() || refusedInTemplate(o)) return false;
    if (name.find('/') != std::string::npos) {
        problem("'" + name + "': an object's name cannot hold '/', which separates the parts of a path");
        return false;
    }
    throng::Ref<Object> target(o);
    return change("Rename " + o.name(), [&] { target->setName(name); });
}

bool EditorDocument::reparent(Object& o, Object* parent) {
    // Dropping an object on the parent it already has is silently ignored. Both ends of the move
    // are checked, since a template's own object can neither move nor take in a child.
    if (parent == o.parent() || refusedInTemplate(o) || (parent && refusedInTemplate(*parent))) return false;
    // Such a move would close a loop in the tree and cut the object off from the roots.
    if (parent && (parent == &o || parent->isDescendantOf(o))) {
        problem("'" + world_.pathOf(o) + "' cannot go under itself or one of its own children");
        return false;
    }
    throng::Ref<Object> target(o), to(parent);
    return change("Move " + o.name(), [&] { target->setParent(to.get(), true); });
}

Object* EditorDocument::instantiate(const std::string& templateFile, Object* parent) {
    if (parent && !editable(*parent)) {
        problem("'" + world_.pathOf(*parent) + "' comes from its template: place under another object");
        return nullptr;
    }
    Object* made = nullptr;
    throng::Ref<Object> to(parent);
    // Loading the template, cloning it and telling the writer about the instance form one change,
    // so a template that fails to load is turned back like any other edit. addInstance must run
    // inside it, before endChange tries the write.
    const bool ok = change("Place " + templateFile, [&] {
        const Object& root = loader_.templateFile(templateFile);
        made = &world_.clone(root, to.get());
        writer_->addInstance(*made, templateFile);
    });
    if (!ok) return nullptr;
    select(made);
    return made;
}

throng::Component* EditorDocument::addComponent(Object& o, const std::string& typeName) {
    const throng::TypeInfo* type = throng::Registry::global().find(typeName);
    // A registered type may have no create function; it is known but cannot be added by name.
    if (!type || !type->create) {
        problem("'" + typeName + "' is no component type that can be added");
        return nullptr;
    }
    if (refusedInTemplate(o)) return nullptr;
    throng::Component* made = nullptr;
    throng::Ref<Object> target(o);
    if (!change("Add " + typeName, [&] { made = &target->addComponentOfType(*type); })) return nullptr;
    return made;
}

bool EditorDocument::removeComponent(throng::Component& c) {
    if (refusedInTemplate(c.object())) return false;
    throng::Ref<throng::Component> target(c);
    return change("Remove " + std::string(c.typeName()), [&] { target->object().removeComponent(*target); });
}

bool EditorDocument::runCommand(throng::Component& c, const std::string& command) {
    if (refusedInTemplate(c.object())) return false;
    throng::Ref<throng::Component> target(c);
    return change(command + " on " + std::string(c.typeName()), [&] { app::runEditorCommand(*target, command); });
}

std::vector<std::string> EditorDocument::templateFiles() const {
    std::vector<std::string> out;
    // With the error code, a templates folder that cannot be opened gives an empty list instead of
    // an exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(assets_.root() / "templates", ec))
        if (entry.path().extension() == ".json") out.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so the names are sorted to keep the list steady.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> EditorDocument::addableTypes() {
    // This is a static method and may run before a document has registered the types.
    registerAllComponents();
    std::vector<std::string> out;
    for (const auto& [name, type] : throng::Registry::global().all())
        if (type->create) out.push_back(name);
    return out;
}

void EditorDocument::frame(double dt) {
    if (scene_) world_.runFrame(dt);
}

}  // namespace editor
