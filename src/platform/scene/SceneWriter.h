#pragma once
// SceneWriter: writes a loaded scene back in the scene file format, so that
// an editor (or `throng edit`) can change a level and save it.
//
// It is made right after the load and remembers the scene as its file built
// it. Writing then keeps the file's own text for everything still as loaded
// (number text such as `255.0`, `"@leader"` references, the keys the file
// listed) and writes what changed: settings only (run-time state is never
// written), instances as instances with only what differs from their
// template, and objects made since (the ones a command placed) as ordinary
// objects with the settings that differ from their type's defaults. A scene
// written with nothing changed is its file, byte for byte.

#include <list>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/core/World.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Table.h"

namespace throng {

// A change the file format cannot hold (an object a template brought,
// changed from the scene); names the object path.
struct SceneWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SceneWriter {
public:
    // `scene` as `loader` has just built it from `sourceText`. Throws
    // SceneWriteError when the text is not the scene's file.
    SceneWriter(World& world, const Scene& scene, SceneLoader& loader, std::string sourceText);

    // The scene as it stands now, as file text. Throws SceneWriteError.
    std::string write() const;

    // `o` was just cloned from the template file `file` (as under
    // assets/templates/, "diamond.json") into the scene: it is written as
    // an instance of it, with only what changes from the template, as if
    // the file had placed it.
    void addInstance(const Object& o, const std::string& file);
    // Whether `o` is one of a template's own objects inside an instance,
    // which the scene file cannot change, move or remove.
    bool isTemplateOwn(const Object& o) const;
    // By default a change to such an object is an error (write throws). An
    // editor, whose designer cannot touch those objects, sets this: what the
    // game's own code changes in them while the scene is edited (a gate's
    // label drawn from its value) is derived, and is written as the
    // template has it. Moving, adding or removing them stays an error.
    void keepTemplateOwnAsLoaded(bool on) { keepTemplateOwn_ = on; }

private:
    struct Loaded {
        LifeToken life;              // keeps the key's address from being reused
        const Json* entry;           // the file's entry; null for a template's own object
        const Object* templateRoot;  // for an instance: its template's root
        std::string name;
        bool active;
        Vec3 position, euler, scale;
    };
    void remember(const Object& o, const Json* entry);
    Json objectJson(const Object& o) const;
    Json componentsJson(const Object& o, const Loaded* was) const;
    void checkTemplateOwn(const Object& o) const;
    Json snapshot(const Object& o) const;

    World& world_;
    const Scene& scene_;
    SceneLoader& loader_;
    std::string text_;
    Json source_;
    std::map<const void*, Loaded> loaded_;  // by the object's life token
    // Each loaded object's components: their enabled flags and settings.
    std::map<const void*, Json> loadedComponents_;
    // The entries of instances placed since the load (addInstance); a list,
    // so the records' pointers into it stay put.
    std::list<Json> placedEntries_;
    bool keepTemplateOwn_ = false;
};

}  // namespace throng
