// Scene-file loading. A file is read into staged objects (constructed, not
// yet created), every setting is decoded through the component tables, and
// references are resolved after the whole tree exists. Problems are
// collected, each with "file: object 'path': field 'Type.name': what", so a
// level designer sees all of them at once. Only a clean file is started.

#include "platform/scene/SceneLoader.h"

#include <charconv>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/core/JsonRead.h"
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

const std::set<std::string> kObjectKeys = {"name",     "id",    "active", "template",   "instance",
                                           "position", "euler", "scale",  "components", "children"};
const std::set<std::string> kComponentKeys = {"type", "enabled", "fields"};

// An object entry's known keys, found in one pass over its entries: a level
// asks each entry for a dozen keys, and an ordered object answers each by a
// walk over its keys.
struct ObjectKeys {
    const Json* name = nullptr;
    const Json* id = nullptr;
    const Json* active = nullptr;
    const Json* isTemplate = nullptr;
    const Json* instance = nullptr;
    const Json* position = nullptr;
    const Json* euler = nullptr;
    const Json* scale = nullptr;
    const Json* components = nullptr;
    const Json* children = nullptr;
    bool unknown = false;  // a key outside kObjectKeys

    explicit ObjectKeys(const Json& j) {
        using namespace std::string_view_literals;
        for (const auto& [key, value] : j.get_ref<const Json::object_t&>()) {
            const std::string_view k = key;
            const Json* v = &value;
            if (k == "name"sv)
                name = v;
            else if (k == "id"sv)
                id = v;
            else if (k == "active"sv)
                active = v;
            else if (k == "template"sv)
                isTemplate = v;
            else if (k == "instance"sv)
                instance = v;
            else if (k == "position"sv)
                position = v;
            else if (k == "euler"sv)
                euler = v;
            else if (k == "scale"sv)
                scale = v;
            else if (k == "components"sv)
                components = v;
            else if (k == "children"sv)
                children = v;
            else
                unknown = true;
        }
    }
};

struct ComponentKeys {
    const Json* type = nullptr;
    const Json* enabled = nullptr;
    const Json* fields = nullptr;
    bool unknown = false;  // a key outside kComponentKeys

    explicit ComponentKeys(const Json& j) {
        using namespace std::string_view_literals;
        for (const auto& [key, value] : j.get_ref<const Json::object_t&>()) {
            const std::string_view k = key;
            if (k == "type"sv)
                type = &value;
            else if (k == "enabled"sv)
                enabled = &value;
            else if (k == "fields"sv)
                fields = &value;
            else
                unknown = true;
        }
    }
};

// An object may sit at most this deep (a root is at depth 1), counting the
// objects an instance brings from its template: every walk over a tree may
// then recurse without a thought for the stack.
constexpr int kMaxObjectDepth = 256;
// Longer object paths are shown by their two ends in a message.
constexpr std::size_t kShownPathChars = 160;

// Where an entry sits, for messages: its parent's place and its own segment
// ("Runner[2]", or "children[3]" before the object has a name). Each object
// makes one; the path text is joined only when a message needs it, so a deep
// file does not build every ancestor's path again at every level.
struct Place {
    const Place* parent = nullptr;
    std::string segment;
};

std::string pathText(const Place* p) {
    std::vector<const std::string*> parts;
    std::size_t size = 0;
    for (; p; p = p->parent) {
        parts.push_back(&p->segment);
        size += p->segment.size() + 1;
    }
    std::string out;
    out.reserve(size);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += **it;
    }
    return out;
}

bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first and last parts of a long path, cut at a '/' where there is one.
std::string shownPath(const std::string& p) {
    if (p.size() <= kShownPathChars) return p;
    constexpr std::size_t kHead = 60, kTail = 90;
    std::size_t headEnd = p.rfind('/', kHead);
    if (headEnd == std::string::npos || headEnd == 0) {
        headEnd = kHead;
        while (headEnd > 0 && isUtf8Continuation(p[headEnd])) --headEnd;
    }
    std::size_t tailStart = p.find('/', p.size() - kTail);
    if (tailStart == std::string::npos) {
        tailStart = p.size() - kTail;
        while (tailStart < p.size() && isUtf8Continuation(p[tailStart])) ++tailStart;
    } else {
        ++tailStart;
    }
    return p.substr(0, headEnd) + "/.../" + p.substr(tailStart);
}

// How many levels a tree holds (1 for a lone object), walked without recursion.
int treeHeight(const Object& root) {
    int height = 0;
    std::vector<std::pair<const Object*, int>> todo{{&root, 1}};
    while (!todo.empty()) {
        auto [o, depth] = todo.back();
        todo.pop_back();
        height = std::max(height, depth);
        for (const Object* c : o->children()) todo.emplace_back(c, depth + 1);
    }
    return height;
}

// A load's objects by parent and name, in sibling order: a reference among
// thousands of same-named siblings is found by one look-up per path segment
// instead of a walk over the siblings.
class NameIndex {
public:
    explicit NameIndex(const Scene& scene) {
        std::vector<const Object*> todo;
        for (const Object* r : scene.roots) add(nullptr, r, todo);
        while (!todo.empty()) {
            const Object* o = todo.back();
            todo.pop_back();
            for (const Object* c : o->children()) add(o, c, todo);
        }
    }
    // The same object World::findInScene finds for `path` in the scene.
    Object* find(std::string_view path) const {
        const Object* parent = nullptr;
        Object* cur = nullptr;
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t slash = path.find('/', start);
            const std::string_view seg =
                path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
            cur = pick(parent, seg);
            if (!cur) return nullptr;
            parent = cur;
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
        return cur;
    }

private:
    struct Key {
        const Object* parent;
        std::string_view name;
        bool operator==(const Key& o) const { return parent == o.parent && name == o.name; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::string_view>()(k.name) * 31 + std::hash<const Object*>()(k.parent);
        }
    };
    void add(const Object* parent, const Object* o, std::vector<const Object*>& todo) {
        byName_[Key{parent, o->name()}].push_back(const_cast<Object*>(o));
        todo.push_back(o);
    }
    Object* pick(const Object* parent, std::string_view seg) const {
        auto [name, k] = World::splitPathPart(seg);
        if (auto it = byName_.find(Key{parent, name}); it != byName_.end() && k < it->second.size())
            return it->second[k];
        // A name that itself ends in "[n]" is matched whole.
        if (name != seg)
            if (auto it = byName_.find(Key{parent, seg}); it != byName_.end()) return it->second.front();
        return nullptr;
    }
    std::unordered_map<Key, std::vector<Object*>, KeyHash> byName_;
};

// Counts of names among one parent's children as they are built: the index
// a path gives the next of a name.
using NameCounts = std::unordered_map<std::string_view, int>;

}  // namespace

// Builds one file into a scene. Friend of Object (templates, staging).
class SceneBuilder final : public RefResolver {
public:
    SceneBuilder(World& w, SceneLoader& loader, std::string file, Scene& scene)
        : world_(w), loader_(loader), file_(std::move(file)), scene_(scene) {}

    std::vector<Object*> roots;
    std::vector<std::string> problems;

    void buildFile(const Json& doc) {
        const Json* objects = nullptr;
        if (doc.is_array()) {
            objects = &doc;
        } else if (doc.is_object()) {
            for (auto it = doc.begin(); it != doc.end(); ++it)
                if (it.key() != "name" && it.key() != "objects")
                    problem(nullptr, "",
                            "unknown key '" + it.key() + "' at the top (expected \"name\" and \"objects\")");
            if (doc.contains("name")) {
                if (doc["name"].is_string())
                    scene_.name = doc["name"].get<std::string>();
                else
                    problem(nullptr, "", "\"name\" must be a text");
            }
            if (doc.contains("objects")) objects = &doc["objects"];
        }
        if (!objects || !objects->is_array()) {
            problem(nullptr, "", "expected {\"objects\": [...]} or an array of root objects");
            return;
        }
        NameCounts counts;
        for (const Object* r : scene_.roots) ++counts[r->name()];
        for (std::size_t i = 0; i < objects->size(); ++i) {
            Object* o = buildObject((*objects)[i], nullptr, nullptr, "objects[" + std::to_string(i) + "]", 1, counts);
            if (o) roots.push_back(o);
        }
        if (!deferred_.empty()) index_.emplace(scene_);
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
        Object* o = index_ ? index_->find(ref) : world_.findInScene(scene_, ref);
        if (!o) throw FieldError("'" + std::string(ref) + "' names no object in this file");
        return o;
    }

    Object* loadTemplateFile(std::string_view file) override {
        const std::string name(file);
        std::string key;
        try {
            key = loader_.templateKey(name);
        } catch (const AssetError& e) {
            throw FieldError(e.what());
        }
        // A template that failed once in this load is not built again for
        // each of its instances: its problems are listed once, at the first.
        if (auto it = loader_.failedTemplates_.find(key); it != loader_.failedTemplates_.end())
            throw FieldError("the template file '" + name + "' has problems, listed where it is first placed (" +
                             it->second + ")");
        try {
            return &loader_.templateAt(key, name);
        } catch (const SceneLoadError& e) {
            // A template that includes itself is still being built; its own
            // failure is remembered when that build ends.
            if (!loader_.loadingTemplate(key))
                loader_.failedTemplates_.emplace(key, placeText(current_, currentField_));
            std::string msg = "the template file '" + name + "' has problems:";
            for (const auto& p : e.problems) msg += "\n    " + p;
            throw FieldError(msg);
        } catch (const AssetError& e) {
            throw FieldError(e.what());
        }
    }

private:
    std::string placeText(const Place* where, const std::string& field) const {
        std::string s = file_;
        if (where) s += ": object '" + shownPath(pathText(where)) + "'";
        if (!field.empty()) s += ": field '" + field + "'";
        return s;
    }

    void problem(const Place* where, const std::string& field, const std::string& what) {
        problems.push_back(placeText(where, field) + ": " + what);
    }

    bool readVec3(const Json* given, const char* key, Vec3& out, const Place* where) {
        if (!given) return false;
        const Json& v = *given;
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
            problem(where, key, "expected [x, y, z] numbers, got " + detail::jsonKind(v));
            return false;
        }
        out = Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
        return true;
    }

    // `depth` is where the object sits (a root at 1); `counts` are the names
    // of the siblings built before it.
    Object* buildObject(const Json& j, Object* parent, const Place* parentPlace, std::string slot, int depth,
                        NameCounts& counts) {
        const Place entry{parentPlace, std::move(slot)};
        if (!j.is_object()) {
            problem(&entry, "", "expected an object, got " + detail::jsonKind(j));
            return nullptr;
        }
        // "instance": a copy of a template file, with this entry's keys laid
        // over it (its components' fields patched, more children added).
        const ObjectKeys keys(j);
        const Object* original = nullptr;
        const bool isInstance = keys.instance != nullptr;
        if (isInstance) {
            if (!keys.instance->is_string()) {
                problem(&entry, "instance", "expected a template file name such as \"runner.json\"");
            } else {
                current_ = &entry;
                currentField_ = "instance";
                try {
                    original = loadTemplateFile(keys.instance->get_ref<const std::string&>());
                } catch (const FieldError& e) {
                    problem(&entry, "instance", e.what());
                }
                current_ = nullptr;
            }
            if (original && depth - 1 + treeHeight(*original) > kMaxObjectDepth) {
                problem(&entry, "instance",
                        "with its template's objects this nests deeper than " + std::to_string(kMaxObjectDepth) +
                            " levels (the deepest an object may sit)");
                original = nullptr;
            }
        }
        std::string name;
        if (keys.name && keys.name->is_string() && !keys.name->get_ref<const std::string&>().empty()) {
            name = keys.name->get_ref<const std::string&>();
        } else if (original && !keys.name) {
            name = original->name();
        } else {
            // An instance that failed is reported on its "instance" already.
            if (!isInstance || keys.name) problem(&entry, "name", "every object needs a non-empty \"name\" text");
            name = entry.segment;
        }
        Object* o = nullptr;
        if (original) {
            o = &world_.cloneUnstarted(*original, parent, &scene_);
            o->setName(std::move(name));
        } else {
            o = &world_.constructObject(std::move(name), &scene_, parent);
        }
        // Its segment of the path: the second and later of a name carry their index.
        const int k = counts[o->name()]++;
        places_.push_back(Place{parentPlace, k ? o->name() + "[" + std::to_string(k) + "]" : o->name()});
        return fillObject(j, keys, *o, original != nullptr, &places_.back(), depth);
    }

    // `instance`: the object is a copy of a template, whose components the
    // entry patches.
    Object* fillObject(const Json& j, const ObjectKeys& keys, Object& o, bool instance, const Place* path, int depth) {
        const std::string& name = o.name();
        if (name.find('/') != std::string::npos) problem(path, "name", "a name may not contain '/'");
        if (keys.unknown)
            for (auto it = j.begin(); it != j.end(); ++it)
                if (!kObjectKeys.count(it.key()))
                    problem(path, "",
                            "unknown key '" + it.key() +
                                "' (an object has name, id, active, template, instance, position, euler, "
                                "scale, components, children)");
        if (keys.id) {
            if (!keys.id->is_string())
                problem(path, "id", "expected a text");
            else if (!ids_.emplace(keys.id->get_ref<const std::string&>(), &o).second)
                problem(path, "id", "the id '" + keys.id->get_ref<const std::string&>() + "' is used twice");
        }
        if (keys.active) {
            if (keys.active->is_boolean())
                o.activeSelf_ = keys.active->get<bool>();
            else
                problem(path, "active", "expected true or false, got " + detail::jsonKind(*keys.active));
        }
        if (keys.isTemplate) {
            if (keys.isTemplate->is_boolean())
                o.isTemplate_ = keys.isTemplate->get<bool>();
            else
                problem(path, "template", "expected true or false, got " + detail::jsonKind(*keys.isTemplate));
        }
        Vec3 v(0.0f);
        if (readVec3(keys.position, "position", v, path)) o.setLocalPosition(v);
        if (readVec3(keys.euler, "euler", v, path)) o.setLocalEulerAngles(v);
        if (readVec3(keys.scale, "scale", v, path)) o.setLocalScale(v);

        if (keys.components) {
            const Json& comps = *keys.components;
            if (!comps.is_array())
                problem(path, "components", "expected a list of components");
            else
                for (const Json& c : comps) buildComponent(c, o, path, instance);
        }
        if (keys.children) {
            const Json& kids = *keys.children;
            if (!kids.is_array()) {
                problem(path, "children", "expected a list of objects");
            } else if (!kids.empty() && depth >= kMaxObjectDepth) {
                // Not built: a file may not make a tree deeper than the walks over it allow.
                problem(path, "children",
                        "the tree nests deeper than " + std::to_string(kMaxObjectDepth) +
                            " levels (an object's children within children); this object sits at the deepest allowed");
            } else {
                NameCounts counts;
                for (const Object* c : o.children()) ++counts[c->name()];  // a template's own children
                for (std::size_t i = 0; i < kids.size(); ++i)
                    buildObject(kids[i], &o, path, "children[" + std::to_string(i) + "]", depth + 1, counts);
            }
        }
        return &o;
    }

    void buildComponent(const Json& j, Object& o, const Place* path, bool instance) {
        if (!j.is_object()) {
            problem(path, "components", "each component is {\"type\": \"Name\", \"fields\": {...}}");
            return;
        }
        const ComponentKeys keys(j);
        if (!keys.type || !keys.type->is_string()) {
            problem(path, "components", "each component is {\"type\": \"Name\", \"fields\": {...}}");
            return;
        }
        const std::string& typeName = keys.type->get_ref<const std::string&>();
        const TypeInfo* type = Registry::global().find(typeName);
        if (!type || !type->create) {
            problem(path, typeName, "unknown component type '" + typeName + "'");
            return;
        }
        if (keys.unknown)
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
        if (keys.enabled) {
            if (keys.enabled->is_boolean())
                c.setEnabled(keys.enabled->get<bool>());
            else
                problem(path, typeName + ".enabled", "expected true or false");
        }
        if (!keys.fields) return;
        const Json& fields = *keys.fields;
        if (!fields.is_object()) {
            problem(path, typeName + ".fields", "expected an object of settings");
            return;
        }
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // Made in one buffer kept from field to field: most fields never
            // need their place told.
            std::string& where = where_;
            where.assign(typeName).append(1, '.').append(it.key());
            const FieldDesc* f = type->findField(it.key());
            if (!f) {
                std::string known;
                for (const auto& d : type->fields)
                    if (d->role == FieldRole::Setting) known += (known.empty() ? "" : ", ") + d->name;
                problem(path, where,
                        "unknown field" + (known.empty() ? std::string(" (this type has no settings)")
                                                         : " (the settings are: " + known + ")"));
                continue;
            }
            if (f->role != FieldRole::Setting) {
                problem(path, where, "is run-time state, not a setting; scene files set settings only");
                continue;
            }
            std::size_t before = deferred_.size();
            LoadContext ctx{this, &deferred_};
            current_ = path;
            currentField_ = where;
            try {
                f->load(c, it.value(), ctx);
                if (f->hasRange && it.value().is_number()) {
                    const double v = it.value().get<double>();
                    if (v < f->rangeMin || v > f->rangeMax)
                        throw FieldError(it.value().dump() + " is outside " +
                                         detail::floatJson(f->rangeMin, true).dump() + " to " +
                                         detail::floatJson(f->rangeMax, true).dump());
                }
                if (f->check) f->check(it.value());
            } catch (const FieldError& e) {
                problem(path, where, e.what());
            }
            current_ = nullptr;
            for (std::size_t k = before; k < deferred_.size(); ++k) deferredWhere_.emplace_back(path, where);
        }
    }

    World& world_;
    SceneLoader& loader_;
    std::string file_;
    Scene& scene_;
    std::map<std::string, Object*> ids_;
    std::deque<Place> places_;  // one per object; a deque keeps their addresses
    std::optional<NameIndex> index_;
    // The entry whose template file is being loaded, for the memory of a failure.
    const Place* current_ = nullptr;
    std::string currentField_;
    std::string where_;  // buildComponent's "Type.field"
    std::vector<std::function<void()>> deferred_;
    std::vector<std::pair<const Place*, std::string>> deferredWhere_;
};

// The failures of template files are remembered for one load: the load of a
// scene or of a template file, with every template file it loads on the way.
// A file mended on disk is read again by the next load.
struct SceneLoader::LoadScope {
    explicit LoadScope(SceneLoader& l) : loader(l) { ++loader.loadDepth_; }
    ~LoadScope() {
        if (--loader.loadDepth_ == 0) {
            loader.failedTemplates_.clear();
            loader.templateKeys_.clear();
        }
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;
    SceneLoader& loader;
};

Scene* SceneLoader::build(std::string_view file, int buildIndex, bool replace, const std::filesystem::path* external,
                          bool start, const std::string* text) {
    const LoadScope scope(*this);
    const std::string fileText(file);
    std::shared_ptr<const Json> doc;
    try {
        if (text)
            doc = std::make_shared<const Json>(parseJson(*text, fileText));
        else if (external)
            doc = std::make_shared<const Json>(readJsonFile(*external, fileText));
        else
            doc = assets_.document(file);
    } catch (const AssetError& e) {
        throw SceneLoadError({e.what()});
    } catch (const JsonReadError& e) {
        throw SceneLoadError({e.what()});
    }
    std::string name = std::filesystem::path(fileText).stem().string();
    Scene& scene = world_.createHiddenScene(name);
    scene.file = fileText;
    scene.buildIndex = buildIndex;
    SceneBuilder b(world_, *this, fileText, scene);
    b.buildFile(*doc);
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

Scene& SceneLoader::loadReplacingText(const std::filesystem::path& path, const std::string& text, int buildIndex) {
    return *build(path.string(), buildIndex, true, &path, true, &text);
}

void SceneLoader::checkPath(const std::filesystem::path& path) { build(path.string(), -1, false, &path, false); }

Scene& SceneLoader::loadAdditive(std::string_view file, int buildIndex) { return *build(file, buildIndex, false); }

Scene& SceneLoader::loadBuildIndex(int index) {
    BuildList list = BuildList::load(assets_);
    return loadReplacing(list.fileOf(index), index);
}

Object& SceneLoader::templateFile(std::string_view file) {
    const LoadScope scope(*this);
    const std::string name(file);
    return templateAt(templateKey(name), name);
}

std::string SceneLoader::templateKey(const std::string& name) const {
    // Looked up once per load: a level places each template many times.
    if (loadDepth_ > 0)
        if (auto it = templateKeys_.find(name); it != templateKeys_.end()) return it->second;
    std::string key = lookUpTemplateKey(name);
    if (loadDepth_ > 0) templateKeys_.emplace(name, key);
    return key;
}

std::string SceneLoader::lookUpTemplateKey(const std::string& name) const {
    // The name is checked on its own before it is put under templates/, so
    // "../x.json" or an absolute path cannot reach a file outside that folder.
    const std::filesystem::path asGiven(name);
    if (name.empty())
        throw AssetError("an empty template file name; name a file under assets/templates/, such as \"runner.json\"");
    if (asGiven.is_absolute() || asGiven.has_root_name() || asGiven.has_root_directory())
        throw AssetError("'" + name + "' is an absolute path; a template file is named relative to assets/templates/");
    for (const auto& part : asGiven.lexically_normal())
        if (part == "..") throw AssetError("'" + name + "' leaves the assets/templates/ folder");
    std::string key = assets_.resolve("templates/" + name).lexically_relative(assets_.root()).generic_string();
    if (key.rfind("templates/", 0) != 0) throw AssetError("'" + name + "' leads outside the assets/templates/ folder");
    return key;
}

bool SceneLoader::loadingTemplate(const std::string& key) const {
    const auto* cache = world_.system<TemplateCache>();
    return cache && cache->loading.count(key);
}

Object& SceneLoader::templateAt(const std::string& key, const std::string& name) {
    const std::string rel = "templates/" + name;
    TemplateCache& cache = cacheOf(world_);
    if (auto it = cache.roots.find(key); it != cache.roots.end() && it->second) return *it->second;
    if (cache.loading.count(key)) throw SceneLoadError({rel + ": the template includes itself"});
    cache.loading.insert(key);
    struct Unmark {
        TemplateCache& c;
        std::string k;
        ~Unmark() { c.loading.erase(k); }
    } unmark{cache, key};

    std::shared_ptr<const Json> doc;
    try {
        doc = assets_.document(rel);
    } catch (const AssetError& e) {
        throw SceneLoadError({e.what()});
    }
    // A template file is a scene file of one root object; it is built in a
    // scene of its own so its paths and ids are its own.
    Scene& staging = world_.createHiddenScene("template:" + key);
    SceneBuilder b(world_, *this, rel, staging);
    b.buildFile(*doc);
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
    std::shared_ptr<const Json> kept;
    try {
        kept = assets.document(file);
    } catch (const AssetError& e) {
        throw SceneLoadError({e.what()});
    }
    const Json& doc = *kept;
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
