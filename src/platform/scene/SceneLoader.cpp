// Scene-file loading. A file is read into staged objects (constructed, not
// yet created), every setting is decoded through the component tables, and
// references are resolved after the whole tree exists. Problems are
// collected, each with "file: object 'path': field 'Type.name': what", so a
// level designer sees all of them at once. Only a clean file is started.

#include "platform/scene/SceneLoader.h"

#include <map>
#include <set>

#include "platform/core/Log.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Table.h"

namespace throng {

SceneLoadError::SceneLoadError(std::vector<std::string> p)
    : std::runtime_error([&] {
          std::string s;
          for (const auto& line : p) s += (s.empty() ? "" : "\n") + line;
          return s;
      }()),
      problems(std::move(p)) {}

namespace {

// Template files loaded into a world, kept in a hidden scene.
class TemplateCache final : public FrameSystem {
public:
    Scene* scene = nullptr;
    std::map<std::string, Ref<Object>> roots;
    std::set<std::string> loading;
};

TemplateCache& cacheOf(World& w) {
    if (auto* c = w.system<TemplateCache>()) return *c;
    auto c = std::make_unique<TemplateCache>();
    auto* raw = c.get();
    w.addSystem(std::move(c));
    raw->scene = &w.createHiddenScene("templates");
    return *raw;
}

const std::set<std::string> kObjectKeys = {"name", "id", "active", "template", "instance", "position", "euler",
                                           "scale", "components", "children"};
const std::set<std::string> kComponentKeys = {"type", "enabled", "fields"};

}  // namespace

// Builds one file into a scene. Friend of Object (templates, staging).
class SceneBuilder final : public RefResolver {
public:
    SceneBuilder(World& w, SceneLoader& loader, const Assets& assets, std::string file, Scene& scene)
        : world_(w), loader_(loader), assets_(assets), file_(std::move(file)), scene_(scene) {}

    std::vector<Object*> roots;
    std::vector<std::string> problems;

    void buildFile(const Json& doc) {
        const Json* objects = nullptr;
        if (doc.is_array()) {
            objects = &doc;
        } else if (doc.is_object()) {
            for (auto it = doc.begin(); it != doc.end(); ++it)
                if (it.key() != "name" && it.key() != "objects")
                    problem("", "", "unknown key '" + it.key() + "' at the top (expected \"name\" and \"objects\")");
            if (doc.contains("name")) {
                if (doc["name"].is_string()) scene_.name = doc["name"].get<std::string>();
                else problem("", "", "\"name\" must be a text");
            }
            if (doc.contains("objects")) objects = &doc["objects"];
        }
        if (!objects || !objects->is_array()) {
            problem("", "", "expected {\"objects\": [...]} or an array of root objects");
            return;
        }
        for (std::size_t i = 0; i < objects->size(); ++i) {
            Object* o = buildObject((*objects)[i], nullptr, "", "objects[" + std::to_string(i) + "]");
            if (o) roots.push_back(o);
        }
        for (std::size_t i = 0; i < deferred_.size(); ++i) {
            try {
                deferred_[i]();
            } catch (const FieldError& e) {
                problem(deferredWhere_[i].first, deferredWhere_[i].second, e.what());
            }
        }
    }

    Object* resolveObject(std::string_view ref) override {
        if (!ref.empty() && ref[0] == '@') {
            auto it = ids_.find(std::string(ref.substr(1)));
            if (it == ids_.end()) throw FieldError("no object has the id '" + std::string(ref.substr(1)) + "'");
            return it->second;
        }
        Object* o = world_.findInScene(scene_, ref);
        if (!o) throw FieldError("'" + std::string(ref) + "' names no object in this file");
        return o;
    }

    Object* loadTemplateFile(std::string_view file) override {
        try {
            return &loader_.templateFile(file);
        } catch (const SceneLoadError& e) {
            std::string msg = "the template file '" + std::string(file) + "' has problems:";
            for (const auto& p : e.problems) msg += "\n    " + p;
            throw FieldError(msg);
        } catch (const AssetError& e) {
            throw FieldError(e.what());
        }
    }

private:
    void problem(const std::string& objectPath, const std::string& field, const std::string& what) {
        std::string s = file_;
        if (!objectPath.empty()) s += ": object '" + objectPath + "'";
        if (!field.empty()) s += ": field '" + field + "'";
        s += ": " + what;
        problems.push_back(std::move(s));
    }

    bool readVec3(const Json& j, const char* key, Vec3& out, const std::string& where) {
        if (!j.contains(key)) return false;
        const Json& v = j[key];
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
            problem(where, key, "expected [x, y, z] numbers, got " + detail::jsonKind(v));
            return false;
        }
        out = Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
        return true;
    }

    Object* buildObject(const Json& j, Object* parent, const std::string& parentPath, const std::string& slot) {
        const std::string where = parentPath.empty() ? slot : parentPath + "/" + slot;
        if (!j.is_object()) {
            problem(where, "", "expected an object, got " + detail::jsonKind(j));
            return nullptr;
        }
        // "instance": a copy of a template file, with this entry's keys laid
        // over it (its components' fields patched, more children added).
        const Object* original = nullptr;
        if (j.contains("instance")) {
            if (!j["instance"].is_string()) {
                problem(where, "instance", "expected a template file name such as \"runner.json\"");
            } else {
                try {
                    original = loadTemplateFile(j["instance"].get<std::string>());
                } catch (const FieldError& e) {
                    problem(where, "instance", e.what());
                }
            }
        }
        std::string name;
        if (j.contains("name") && j["name"].is_string() && !j["name"].get<std::string>().empty()) {
            name = j["name"].get<std::string>();
        } else if (original && !j.contains("name")) {
            name = original->name();
        } else {
            problem(where, "name", "every object needs a non-empty \"name\" text");
            name = slot;
        }
        if (original) {
            Object& copy = world_.cloneUnstarted(*original, parent, &scene_);
            copy.setName(name);
            return fillObject(j, copy, true);
        }
        Object& o = world_.constructObject(name, &scene_, parent);
        return fillObject(j, o, false);
    }

    // `instance`: the object is a copy of a template, whose components the
    // entry patches.
    Object* fillObject(const Json& j, Object& o, bool instance) {
        const std::string& name = o.name();
        const std::string path = world_.pathOf(o);
        if (name.find('/') != std::string::npos) problem(path, "name", "a name may not contain '/'");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!kObjectKeys.count(it.key()))
                problem(path, "", "unknown key '" + it.key() +
                                      "' (an object has name, id, active, template, instance, position, euler, "
                                      "scale, components, children)");
        if (j.contains("id")) {
            if (!j["id"].is_string()) problem(path, "id", "expected a text");
            else if (!ids_.emplace(j["id"].get<std::string>(), &o).second)
                problem(path, "id", "the id '" + j["id"].get<std::string>() + "' is used twice");
        }
        if (j.contains("active")) {
            if (j["active"].is_boolean()) o.activeSelf_ = j["active"].get<bool>();
            else problem(path, "active", "expected true or false, got " + detail::jsonKind(j["active"]));
        }
        if (j.contains("template")) {
            if (j["template"].is_boolean()) o.isTemplate_ = j["template"].get<bool>();
            else problem(path, "template", "expected true or false, got " + detail::jsonKind(j["template"]));
        }
        Vec3 v(0.0f);
        if (readVec3(j, "position", v, path)) o.setLocalPosition(v);
        if (readVec3(j, "euler", v, path)) o.setLocalEulerAngles(v);
        if (readVec3(j, "scale", v, path)) o.setLocalScale(v);

        if (j.contains("components")) {
            const Json& comps = j["components"];
            if (!comps.is_array()) problem(path, "components", "expected a list of components");
            else
                for (const Json& c : comps) buildComponent(c, o, path, instance);
        }
        if (j.contains("children")) {
            const Json& kids = j["children"];
            if (!kids.is_array()) {
                problem(path, "children", "expected a list of objects");
            } else {
                for (std::size_t i = 0; i < kids.size(); ++i)
                    buildObject(kids[i], &o, path, "children[" + std::to_string(i) + "]");
            }
        }
        return &o;
    }

    void buildComponent(const Json& j, Object& o, const std::string& path, bool instance) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            problem(path, "components", "each component is {\"type\": \"Name\", \"fields\": {...}}");
            return;
        }
        const std::string typeName = j["type"].get<std::string>();
        const TypeInfo* type = Registry::global().find(typeName);
        if (!type || !type->create) {
            problem(path, typeName, "unknown component type '" + typeName + "'");
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!kComponentKeys.count(it.key()))
                problem(path, typeName, "unknown key '" + it.key() + "' (a component has type, enabled, fields)");
        // On an instance, a listed type that the template already has is a
        // patch of that component; any other is added.
        Component* existing = nullptr;
        if (instance)
            for (const auto& have : o.components())
                if (&have->type() == type) {
                    existing = have.get();
                    break;
                }
        Component& c = existing ? *existing : o.addComponentOfType(*type);
        if (j.contains("enabled")) {
            if (j["enabled"].is_boolean()) c.setEnabled(j["enabled"].get<bool>());
            else problem(path, typeName + ".enabled", "expected true or false");
        }
        if (!j.contains("fields")) return;
        const Json& fields = j["fields"];
        if (!fields.is_object()) {
            problem(path, typeName + ".fields", "expected an object of settings");
            return;
        }
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const std::string where = typeName + "." + it.key();
            const FieldDesc* f = type->findField(it.key());
            if (!f) {
                std::string known;
                for (const auto& d : type->fields)
                    if (d->role == FieldRole::Setting) known += (known.empty() ? "" : ", ") + d->name;
                problem(path, where, "unknown field" + (known.empty() ? std::string(" (this type has no settings)")
                                                                      : " (the settings are: " + known + ")"));
                continue;
            }
            if (f->role != FieldRole::Setting) {
                problem(path, where, "is run-time state, not a setting; scene files set settings only");
                continue;
            }
            std::size_t before = deferred_.size();
            LoadContext ctx{this, &deferred_};
            try {
                f->load(c, it.value(), ctx);
                if (f->hasRange && it.value().is_number()) {
                    const double v = it.value().get<double>();
                    if (v < f->rangeMin || v > f->rangeMax)
                        throw FieldError(it.value().dump() + " is outside " + detail::floatJson(f->rangeMin, true).dump() +
                                         " to " + detail::floatJson(f->rangeMax, true).dump());
                }
            } catch (const FieldError& e) {
                problem(path, where, e.what());
            }
            for (std::size_t k = before; k < deferred_.size(); ++k) deferredWhere_.emplace_back(path, where);
        }
    }

    World& world_;
    SceneLoader& loader_;
    const Assets& assets_;
    std::string file_;
    Scene& scene_;
    std::map<std::string, Object*> ids_;
    std::vector<std::function<void()>> deferred_;
    std::vector<std::pair<std::string, std::string>> deferredWhere_;
};

Scene* SceneLoader::build(std::string_view file, int buildIndex, bool replace, const std::filesystem::path* external,
                          bool start) {
    const std::string fileText(file);
    Json doc;
    try {
        doc = external ? readJsonFile(*external, fileText) : assets_.readJson(file);
    } catch (const AssetError& e) {
        throw SceneLoadError({e.what()});
    }
    std::string name = std::filesystem::path(fileText).stem().string();
    Scene& scene = world_.createHiddenScene(name);
    scene.file = fileText;
    scene.buildIndex = buildIndex;
    SceneBuilder b(world_, *this, assets_, fileText, scene);
    b.buildFile(doc);
    if (!b.problems.empty() || !start) {
        for (Object* r : std::vector<Object*>(scene.roots)) world_.discardConstruction(*r);
        if (!b.problems.empty()) throw SceneLoadError(b.problems);
        return nullptr;
    }
    if (replace) world_.unloadAll();
    world_.listScene(scene);
    log().info("scene '{}' loaded from {}", scene.name, fileText);
    for (Object* r : std::vector<Object*>(scene.roots))
        if (!r->isDestroyed()) world_.finishConstruction(*r);
    return &scene;
}

Scene& SceneLoader::loadReplacing(std::string_view file, int buildIndex) { return *build(file, buildIndex, true); }
Scene& SceneLoader::loadReplacingPath(const std::filesystem::path& path, int buildIndex) {
    return *build(path.string(), buildIndex, true, &path);
}

void SceneLoader::checkPath(const std::filesystem::path& path) { build(path.string(), -1, false, &path, false); }

Scene& SceneLoader::loadAdditive(std::string_view file, int buildIndex) { return *build(file, buildIndex, false); }

Scene& SceneLoader::loadBuildIndex(int index) {
    BuildList list = BuildList::load(assets_);
    return loadReplacing(list.fileOf(index), index);
}

Object& SceneLoader::templateFile(std::string_view file) {
    // The name is checked on its own before it is put under templates/, so
    // "../x.json" or an absolute path cannot reach a file outside that folder.
    const std::string name(file);
    const std::filesystem::path asGiven(name);
    if (name.empty())
        throw AssetError("an empty template file name; name a file under assets/templates/, such as \"runner.json\"");
    if (asGiven.is_absolute() || asGiven.has_root_name() || asGiven.has_root_directory())
        throw AssetError("'" + name + "' is an absolute path; a template file is named relative to assets/templates/");
    for (const auto& part : asGiven.lexically_normal())
        if (part == "..") throw AssetError("'" + name + "' leaves the assets/templates/ folder");
    std::string rel = "templates/" + name;
    std::string key = assets_.resolve(rel).lexically_relative(assets_.root()).generic_string();
    if (key.rfind("templates/", 0) != 0) throw AssetError("'" + name + "' leads outside the assets/templates/ folder");
    TemplateCache& cache = cacheOf(world_);
    if (auto it = cache.roots.find(key); it != cache.roots.end() && it->second) return *it->second;
    if (cache.loading.count(key)) throw SceneLoadError({rel + ": the template includes itself"});
    cache.loading.insert(key);
    struct Unmark {
        TemplateCache& c;
        std::string k;
        ~Unmark() { c.loading.erase(k); }
    } unmark{cache, key};

    Json doc;
    try {
        doc = assets_.readJson(rel);
    } catch (const AssetError& e) {
        throw SceneLoadError({e.what()});
    }
    // A template file is a scene file of one root object; it is built in a
    // scene of its own so its paths and ids are its own.
    Scene& staging = world_.createHiddenScene("template:" + key);
    SceneBuilder b(world_, *this, assets_, rel, staging);
    b.buildFile(doc);
    if (b.problems.empty() && b.roots.size() != 1)
        b.problems.push_back(rel + ": a template file holds exactly one root object");
    if (!b.problems.empty()) {
        for (Object* r : std::vector<Object*>(staging.roots)) world_.discardConstruction(*r);
        throw SceneLoadError(b.problems);
    }
    Object& root = *b.roots.front();
    root.isTemplate_ = true;
    world_.finishConstruction(root);
    cache.roots[key] = Ref<Object>(root);
    return root;
}

// ---------------------------------------------------------------- build list

BuildList BuildList::load(const Assets& assets) {
    const std::string file = "scenes/build.json";
    Json doc;
    try {
        doc = assets.readJson(file);
    } catch (const AssetError& e) {
        throw SceneLoadError({e.what()});
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        throw SceneLoadError({file + ": expected {\"scenes\": [\"core.json\", \"level1.json\", ...]}"});
    BuildList list;
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < doc["scenes"].size(); ++i) {
        const Json& s = doc["scenes"][i];
        if (!s.is_string()) {
            problems.push_back(file + ": scenes[" + std::to_string(i) + "]: expected a file name");
            continue;
        }
        std::string rel = "scenes/" + s.get<std::string>();
        try {
            assets.resolve(rel);
        } catch (const AssetError& e) {
            problems.push_back(file + ": scenes[" + std::to_string(i) + "]: " + e.what());
        }
        list.scenes_.push_back(rel);
    }
    if (!problems.empty()) throw SceneLoadError(problems);
    return list;
}

std::string BuildList::fileOf(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= count())
        throw SceneLoadError({"scenes/build.json: there is no scene at build index " + std::to_string(buildIndex) +
                              " (the list holds " + std::to_string(count()) + ")"});
    return scenes_[static_cast<std::size_t>(buildIndex)];
}

int BuildList::indexOf(std::string_view file) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i] == file) return static_cast<int>(i);
    return -1;
}

}  // namespace throng
