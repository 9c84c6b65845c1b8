#pragma once
// EditorDocument: one scene file opened in the editor. The scene lives in a
// world in edit mode (only the components marked to run in the editor get
// callbacks); the SceneWriter made at the load writes it back.
//
// Undo is by snapshots: before each change the scene's text, as the writer
// would save it, is kept with the selection's object path; undo loads that
// text again in place of the scene. It is the simplest way that cannot go
// wrong with any change (a command that rebuilds a lattice, a deleted
// subtree, a reparented object): whatever the writer can save, undo restores.
// A change the file format cannot hold (an object of a template's own moved)
// is turned back at once and told as a problem. The designer cannot change
// a template's own objects; what the game's code changes in them while the
// scene is edited (a gate's label drawn from its value) is derived, and is
// saved as the template has it.
//
// Changes happen between frames; the document never runs one while a
// change is under way, so a removal or a destruction it asks for takes
// effect at once.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneWriter.h"

namespace editor {

class EditorDocument {
public:
    explicit EditorDocument(const std::filesystem::path& assetsRoot);
    ~EditorDocument();
    EditorDocument(const EditorDocument&) = delete;
    EditorDocument& operator=(const EditorDocument&) = delete;

    // Opens `file`. A file that does not load leaves an empty document
    // whose problems() say why (file, object path, field); false then, and
    // save() refuses, so nothing is written over it.
    bool open(const std::filesystem::path& file);

    throng::World& world() { return world_; }
    const throng::Assets& assets() const { return assets_; }
    const std::filesystem::path& file() const { return file_; }
    // Null for an empty document.
    throng::Scene* scene() const { return scene_; }
    bool loaded() const { return scene_ != nullptr; }
    // Load errors, then what went wrong since (a refused change, a failed
    // save or command), oldest first.
    const std::vector<std::string>& problems() const { return problems_; }
    void clearProblems() { problems_.clear(); }

    // ---- selection ----
    throng::Object* selected() const;
    void select(throng::Object* o);
    std::string pathOf(const throng::Object& o) const { return world_.pathOf(o); }
    throng::Object* find(const std::string& path) const;

    // ---- changes and undo ----
    // An undo point before a change called `what`. Consecutive changes with
    // the same non-empty `mergeKey` (one field dragged over many frames)
    // share one point. False when the scene as it is cannot be written (the
    // change is then not to be made).
    bool beginChange(const std::string& what, const std::string& mergeKey = {});
    // After a change: checks that the scene can still be written, and turns
    // the change back (with a problem told) when it cannot; false then.
    bool endChange();
    // beginChange, fn, endChange; an exception from fn turns the change
    // back and is told as a problem. False when the change did not stay.
    bool change(const std::string& what, const std::function<void()>& fn, const std::string& mergeKey = {});
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // What the next undo or redo turns back ("Rename Box").
    std::string undoName() const;
    std::string redoName() const;
    bool undo();
    bool redo();
    bool dirty() const { return dirty_; }
    // "level1.json" with an asterisk when there are unsaved changes.
    std::string title() const;

    // The scene as the writer would save it now. Throws SceneWriteError.
    std::string text() const;
    // Replaces the scene with `text` (a snapshot of it), keeping the
    // selection by its path; false (a problem told) when it does not load.
    bool reloadFrom(const std::string& text);
    // Writes the scene over its file, atomically; false with a problem told.
    bool save();
    // Writes it to another file (atomically), which becomes the document's.
    bool saveAs(const std::filesystem::path& file);

    // ---- what the hierarchy and the inspector do (each one undo point) ----
    throng::Object* addEmpty(throng::Object* parent, const std::string& name = "GameObject");
    bool remove(throng::Object& o);
    throng::Object* duplicate(throng::Object& o);
    bool rename(throng::Object& o, const std::string& name);
    // Under `parent` (null: a root), keeping the world transform; refused
    // for the object itself or one of its descendants.
    bool reparent(throng::Object& o, throng::Object* parent);
    // A template file of assets/templates/ ("diamond.json"), placed under
    // `parent` as an instance of it.
    throng::Object* instantiate(const std::string& templateFile, throng::Object* parent);
    throng::Component* addComponent(throng::Object& o, const std::string& typeName);
    bool removeComponent(throng::Component& c);
    // One of app::editorCommandsOf(c); a command that throws is turned back.
    bool runCommand(throng::Component& c, const std::string& command);
    // Whether the file format lets `o` be changed, moved or removed (it is
    // not one of a template's own objects inside an instance).
    bool editable(const throng::Object& o) const;

    // The template files that can be placed: names under assets/templates/.
    std::vector<std::string> templateFiles() const;
    // The component types a designer can add, sorted by name.
    static std::vector<std::string> addableTypes();

    // One edit-mode frame: the components that run in the editor follow
    // what changed (live positioners and lattices).
    void frame(double dt);

private:
    struct Snapshot {
        std::string text, selection, what;
    };
    void problem(std::string text) { problems_.push_back(std::move(text)); }
    // Tells and returns true when `o` is one of a template's own objects.
    bool refusedInTemplate(const throng::Object& o);
    bool loadText(const std::string& text, const std::string& selection);
    Snapshot snapshotNow() const;
    bool restore(const Snapshot& s);

    throng::World world_;
    throng::Assets assets_;
    throng::SceneLoader& loader_;
    std::filesystem::path file_;
    throng::Scene* scene_ = nullptr;
    std::unique_ptr<throng::SceneWriter> writer_;
    std::vector<std::string> problems_;
    throng::Ref<throng::Object> selected_;
    std::vector<Snapshot> undo_, redo_;
    std::string mergeKey_;
    bool changeOpen_ = false;  // beginChange took a snapshot that endChange may turn back to
    std::string savedText_;
    bool dirty_ = false;
};

}  // namespace editor
