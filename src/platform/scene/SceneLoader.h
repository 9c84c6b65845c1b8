#pragma once
// Scene files: JSON trees of objects with their components and settings (see
// docs/scene-format.md). Loading is strict: an unknown component type, an
// unknown field, a value of the wrong kind, a reference that names nothing or
// a path that leaves the assets folder is an error naming the file, the
// object path and the field. Every problem of a file is reported together,
// and nothing of a file with problems is played.

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"
#include "platform/scene/Assets.h"

namespace throng {

struct SceneLoadError : std::runtime_error {
    explicit SceneLoadError(std::vector<std::string> p);
    std::vector<std::string> problems;
};

// The build list, assets/scenes/build.json: {"scenes": ["core.json", ...]};
// index 0 is the core scene, 1 to N the levels.
class BuildList {
public:
    static BuildList load(const Assets& assets);
    int count() const { return static_cast<int>(scenes_.size()); }
    // "scenes/level1.json"; throws SceneLoadError for an index out of range.
    std::string fileOf(int buildIndex) const;
    int indexOf(std::string_view file) const;

private:
    std::vector<std::string> scenes_;
};

class SceneLoader {
public:
    SceneLoader(World& world, const Assets& assets) : world_(world), assets_(assets) {}

    // Loads `file` (relative to the assets folder) in place of every loaded
    // scene: the file is read and built completely first; only when it has
    // no problem are the old scenes unloaded and the new one started.
    // Throws SceneLoadError (the loaded scenes stay as they were).
    Scene& loadReplacing(std::string_view file, int buildIndex = -1);
    // Loads a scene file from anywhere on disk (a path the user gave, such
    // as a test scenario); the assets it names still come from the assets
    // folder.
    Scene& loadReplacingPath(const std::filesystem::path& path, int buildIndex = -1);
    // The same for the text of such a file held in memory (an editor's
    // undo step): problems name `path` as if the text were read from it.
    Scene& loadReplacingText(const std::filesystem::path& path, const std::string& text, int buildIndex = -1);
    // Reads and builds a file from anywhere on disk as loadReplacingPath
    // would, then discards it: nothing is created or replaced. Throws
    // SceneLoadError with every problem of the file.
    void checkPath(const std::filesystem::path& path);
    // Loads `file` beside the loaded scenes.
    Scene& loadAdditive(std::string_view file, int buildIndex = -1);
    Scene& loadBuildIndex(int index);

    // The root of a file under assets/templates/, loaded once per world and
    // kept inactive, outside every scene. Throws SceneLoadError for a file
    // with problems, AssetError for a name that leaves assets/templates/.
    Object& templateFile(std::string_view file);

private:
    friend class SceneBuilder;
    struct LoadScope;
    Scene* build(std::string_view file, int buildIndex, bool replace, const std::filesystem::path* external = nullptr,
                 bool start = true, const std::string* text = nullptr);
    // "templates/runner.json" for "runner.json"; throws AssetError for a
    // name that leaves assets/templates/.
    std::string templateKey(const std::string& name) const;
    std::string lookUpTemplateKey(const std::string& name) const;
    Object& templateAt(const std::string& key, const std::string& name);
    bool loadingTemplate(const std::string& key) const;

    World& world_;
    const Assets& assets_;
    // Template files that failed in the load under way, with where their
    // problems were listed: later instances are not built again.
    std::map<std::string, std::string> failedTemplates_;
    // The keys of the template names met in the load under way; the folder
    // is looked up again by the next load.
    mutable std::map<std::string, std::string> templateKeys_;
    int loadDepth_ = 0;
};

}  // namespace throng
