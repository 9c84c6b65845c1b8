/*
 * Turns a loaded and possibly edited scene back into file text, keeping what the source file said
 * wherever nothing changed. The constructor walks the objects and the parsed file side by side,
 * and remember records each object's state with a pointer to its entry. write then compares the
 * live objects with those records through objectJson and componentsJson. The records are the state
 * at construction, so the writer has to be made before any edit it should notice. Edits that the
 * format cannot express, such as a change inside a template's own objects, end in SceneWriteError.
 */
#include "platform/scene/SceneWriter.h"

#include <set>

namespace throng {

namespace {

// Keys of an object entry in the order a file made by hand lists them.
const char* const kObjectKeyOrder[] = {"name",     "id",    "active", "template",   "instance",
                                       "position", "euler", "scale",  "components", "children"};

Json vecJson(const Vec3& v) { return FieldCodec<Vec3>::dump(v, DumpContext{}); }

// The dump names a template file "templates/<file>"; a scene file says
// {"file": "<file>"}, as the loader reads it.
void asTemplateFiles(Json& v) {
    // Lists are converted element by element: ["templates/a.json", null] becomes [{"file":
    // "a.json"}, null]. A string without the prefix stays as it is.
    if (v.is_array()) {
        for (Json& e : v) asTemplateFiles(e);
    } else if (v.is_string()) {
        const std::string text = v.get<std::string>();
        const std::string prefix = "templates/";
        if (text.rfind(prefix, 0) == 0) v = Json{{"file", text.substr(prefix.size())}};
    }
}

// The settings of a component as the dump writes them, with its flag. The
// type is given: a fresh component made only for its defaults has none yet.
Json settingsOf(const TypeInfo& type, const Component& c, const DumpContext& ctx) {
    Json fields = Json::object();
    for (const auto& f : type.fields) {
        // Fields of other roles are left out, so a change to one neither marks a component as
        // changed nor reaches the file.
        if (f->role != FieldRole::Setting) continue;
        Json v = f->dump(c, ctx);
        const std::string kind = f->typeName();
        // The kind is tested first so that an ordinary text setting that happens to start with
        // "templates/" is not rewritten.
        if (kind.rfind("template", 0) == 0 || kind.rfind("list of template", 0) == 0) asTemplateFiles(v);
        fields[f->name] = std::move(v);
    }
    return Json{{"enabled", c.enabled()}, {"fields", std::move(fields)}};
}

// The result points into `list`, which must outlive it; null means the type is not there.
const Json* findType(const Json& list, std::string_view type) {
    for (const Json& c : list)
        if (c.contains("type") && c["type"] == type) return &c;
    return nullptr;
}

}  // namespace

SceneWriter::SceneWriter(World& world, const Scene& scene, SceneLoader& loader, std::string sourceText)
    : world_(world), scene_(scene), loader_(loader), text_(std::move(sourceText)) {
    try {
        source_ = Json::parse(text_);
    } catch (const Json::exception& e) {
        throw SceneWriteError(std::string("the scene's text does not read as JSON: ") + e.what());
    }
    // Pointers into the document are kept: take the list in place, not a copy.
    const Json empty = Json::array();
    const Json* list = &empty;
    if (source_.is_array())
        list = &source_;
    else if (source_.is_object() && source_.contains("objects"))
        list = &source_["objects"];
    const Json& objects = *list;
    // Roots and entries are paired by position, so their counts must agree: three entries against
    // two roots is refused. A document with neither a list nor "objects" counts as an empty list
    // and passes only for a scene without roots.
    if (!objects.is_array() || objects.size() != scene_.roots.size())
        throw SceneWriteError("the text is not the file the scene was loaded from");
    for (std::size_t i = 0; i < objects.size(); ++i) remember(*scene_.roots[i], &objects[i]);
}

// Call this before the new instance is moved or edited: its state now becomes the record, and the
// made-up entry holds only name and file, so an earlier move would never be written. The record
// points at the new element, so placedEntries_ must be a container whose elements stay put as it
// grows.
void SceneWriter::addInstance(const Object& o, const std::string& file) {
    placedEntries_.push_back(Json{{"name", o.name()}, {"instance", file}});
    remember(o, &placedEntries_.back());
}

// A record without an entry marks a template's object. One added since the load has no record at
// all and gives false.
bool SceneWriter::isTemplateOwn(const Object& o) const {
    auto it = loaded_.find(o.lifeToken().get());
    return it != loaded_.end() && !it->second.entry;
}

// Uses the same settingsOf as the writing side, so an untouched component compares equal to its
// record.
Json SceneWriter::snapshot(const Object& o) const {
    const DumpContext ctx{[this](const Object& ob) { return world_.pathOf(ob); }};
    Json comps = Json::array();
    for (const auto& c : o.components()) {
        Json s = settingsOf(c->type(), *c, ctx);
        comps.push_back(Json{{"type", std::string(c->typeName())}, {"enabled", s["enabled"]}, {"fields", s["fields"]}});
    }
    return comps;
}

void SceneWriter::remember(const Object& o, const Json* entry) {
    const Object* root = nullptr;
    if (entry && entry->contains("instance")) root = &loader_.templateFile((*entry)["instance"].get<std::string>());
    // The key is the token's address, so the record holds the token too: if it were freed, a later
    // object could get the same address and pass for this one.
    loaded_[o.lifeToken().get()] = Loaded{
        o.lifeToken(), entry, root, o.name(), o.activeSelf(), o.localPosition(), o.localEulerAngles(), o.localScale()};
    loadedComponents_[o.lifeToken().get()] = snapshot(o);
    // An instance's first children are its template's; the entry's own
    // children follow them.
    const std::size_t own = root ? root->childCount() : 0;
    const Json* children = entry && entry->contains("children") ? &(*entry)["children"] : nullptr;
    // With a template of two children and an instance of three, children 0 and 1 get no entry and
    // child 2 gets children[0]. Below an object without an entry, everything is recorded without
    // one as well.
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        const bool fromTemplate = !entry || i < own;
        const Json* childEntry = nullptr;
        if (!fromTemplate && children && i - own < children->size()) childEntry = &(*children)[i - own];
        remember(*o.child(i), childEntry);
    }
}

// Compares the whole subtree with its records. Positions, angles and scales must match exactly,
// and an object without a record counts as changed. With keepTemplateOwn_ set, differences raise
// no error, but they are not written either.
void SceneWriter::checkTemplateOwn(const Object& o) const {
    auto it = loaded_.find(o.lifeToken().get());
    const bool same = it != loaded_.end() && it->second.name == o.name() && it->second.active == o.activeSelf() &&
                      it->second.position == o.localPosition() && it->second.euler == o.localEulerAngles() &&
                      it->second.scale == o.localScale() && loadedComponents_.at(it->first) == snapshot(o);
    if (!same && !keepTemplateOwn_)
        throw SceneWriteError("object '" + world_.pathOf(o) +
                              "': comes from its template, and a scene file cannot change a template's own "
                              "objects (change the template, or the instance's own entry)");
    for (std::size_t i = 0; i < o.childCount(); ++i) checkTemplateOwn(*o.child(i));
}

// Each value is compared between its record and now, and the file's own value is kept when the two
// agree. If the file says 5 and the setting is still what it was at the load, 5 is written back;
// if it was edited to 7, the dumped 7 replaces it.
Json SceneWriter::componentsJson(const Object& o, const Loaded* was) const {
    const DumpContext ctx{[this](const Object& ob) { return world_.pathOf(ob); }};
    const Json none = Json::array();
    const Json& listed = was && was->entry && was->entry->contains("components") ? (*was->entry)["components"] : none;
    const Json& before = was ? loadedComponents_.at(was->life.get()) : none;
    Json out = Json::array();
    std::set<std::string> written;
    // What the file listed, in its order, with what changed since the load.
    for (const Json& cj : listed) {
        const std::string type = cj["type"].get<std::string>();
        const Component* c = detail::findComponentByName(o, type);
        if (!c) {
            // For a plain object, leaving the entry out is enough to write the removal. For an
            // instance it would not take away a component the template brings, so this is refused.
            if (was->templateRoot)
                throw SceneWriteError("object '" + world_.pathOf(o) + "': component '" + type +
                                      "' was removed from an instance, which a scene file cannot say");
            continue;
        }
        written.insert(type);
        const Json now = settingsOf(c->type(), *c, ctx);
        const Json* then = findType(before, type);
        Json entry = Json::object();
        for (const auto& [key, value] : cj.items()) {
            if (key == "enabled")
                entry[key] = now["enabled"] == (*then)["enabled"] ? value : now["enabled"];
            else if (key != "fields")
                entry[key] = value;
            else {
                Json fields = Json::object();
                for (const auto& [name, v] : value.items())
                    fields[name] = now["fields"][name] == (*then)["fields"][name] ? v : now["fields"][name];
                entry[key] = std::move(fields);
            }
        }
        if (!cj.contains("enabled") && now["enabled"] != (*then)["enabled"]) entry["enabled"] = now["enabled"];
        // A setting the file left out appears only once it has changed; "fields" is created here
        // if the entry had none.
        for (const auto& [name, v] : now["fields"].items()) {
            if (cj.contains("fields") && cj["fields"].contains(name)) continue;
            if (v != (*then)["fields"][name]) entry["fields"][name] = v;
        }
        out.push_back(std::move(entry));
    }
    // Components the file did not list: a template's that changed, and
    // those added since, with what differs from the template or the defaults.
    for (const auto& c : o.components()) {
        const std::string type(c->typeName());
        // insert both tests and marks the type, so what the first loop wrote is passed over.
        if (!written.insert(type).second) continue;
        const Json now = settingsOf(c->type(), *c, ctx);
        const Json* then = findType(before, type);
        // The comparison base is the record for a component present at the load, or a fresh
        // component's defaults for one added since. If the type has no create, base stays null, so
        // the flag and every setting differ from it and are written in full.
        Json base;
        if (then) {
            base = *then;
        } else if (c->type().create) {
            const std::unique_ptr<Component> fresh = c->type().create();
            base = settingsOf(c->type(), *fresh, ctx);
            // An added component counts as enabled unless its entry says otherwise, so only a
            // disabled one states its flag.
            base["enabled"] = true;
        }
        Json entry{{"type", type}};
        if (now["enabled"] != base["enabled"]) entry["enabled"] = now["enabled"];
        for (const auto& [name, v] : now["fields"].items())
            if (!base.contains("fields") || v != base["fields"][name]) entry["fields"][name] = v;
        // An entry with nothing but its type says nothing new about a component known at the load
        // and is dropped. For an added component the type alone is the news, so it stays.
        if (!then || entry.size() > 1) out.push_back(std::move(entry));
    }
    if (was && was->templateRoot) {
        // The first loop catches removed components that the entry listed; this one catches those
        // only the template brought.
        for (const Json& cj : before)
            if (!detail::findComponentByName(o, cj["type"].get<std::string>()))
                throw SceneWriteError("object '" + world_.pathOf(o) + "': component '" + cj["type"].get<std::string>() +
                                      "' was removed from an instance, which a scene file cannot say");
    }
    return out;
}

Json SceneWriter::objectJson(const Object& o) const {
    auto it = loaded_.find(o.lifeToken().get());
    // Three cases follow: no record means an object added since the load, a record without an
    // entry means a template's own object, and a record with an entry means one the file lists.
    const Loaded* was = it != loaded_.end() ? &it->second : nullptr;
    if (was && !was->entry) checkTemplateOwn(o);
    const Json empty = Json::object();
    const Json& e = was && was->entry ? *was->entry : empty;

    // The transform as the file had it, or as it is now when it moved; a
    // new object states only what is not the default.
    const Vec3 zero(0.0f), one(1.0f);
    const Vec3 pos0 = was ? was->position : zero, eul0 = was ? was->euler : zero, scl0 = was ? was->scale : one;
    Json now = Json::object();
    now["name"] = o.name();
    now["active"] = o.activeSelf();
    if (o.isTemplate()) now["template"] = true;
    now["position"] = vecJson(o.localPosition());
    now["euler"] = vecJson(o.localEulerAngles());
    now["scale"] = vecJson(o.localScale());
    auto unchanged = [&](const std::string& key) {
        if (!was) {
            if (key == "active") return o.activeSelf();
            if (key == "position") return o.localPosition() == zero;
            if (key == "euler") return o.localEulerAngles() == zero;
            if (key == "scale") return o.localScale() == one;
            return false;
        }
        if (key == "name") return o.name() == was->name;
        if (key == "active") return o.activeSelf() == was->active;
        if (key == "position") return o.localPosition() == pos0;
        if (key == "euler") return o.localEulerAngles() == eul0;
        if (key == "scale") return o.localScale() == scl0;
        // Keys that are not compared count as unchanged, so put copies the file's value for them.
        return true;
    };

    Json components = componentsJson(o, was);
    Json children = Json::array();
    const std::size_t own = was && was->templateRoot ? was->templateRoot->childCount() : 0;
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        const Object& child = *o.child(i);
        auto ci = loaded_.find(child.lifeToken().get());
        const bool templateOwn = ci != loaded_.end() && !ci->second.entry;
        if (templateOwn) {
            checkTemplateOwn(child);
        } else {
            // A file can list an instance's children only after those of its template. With two
            // template children, a new object at index 1 is refused, while one at index 2 is
            // written.
            if (i < own || (was && !was->entry))
                throw SceneWriteError("object '" + world_.pathOf(child) +
                                      "': placed among a template's own objects, which a scene file cannot say");
            children.push_back(objectJson(child));
        }
    }
    std::size_t ownLeft = 0;
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        auto ci = loaded_.find(o.child(i)->lifeToken().get());
        if (ci != loaded_.end() && !ci->second.entry) ++ownLeft;
    }
    // If the template brought two children and one is left, 1 != 2 is refused. For a plain object
    // `own` is 0, so a template's object moved under it fails the same test.
    if (ownLeft != own && was && was->entry)
        throw SceneWriteError("object '" + world_.pathOf(o) +
                              "': an object its template brought was removed, which a scene file cannot say");

    Json out = Json::object();
    // `fileValue` is what the file said for the key, or null if it left the key out. A key in the
    // file stays, even as an empty children list; one left out appears only when it is needed.
    // "id" and "instance" are only ever copied from the entry, never worked out from the object.
    auto put = [&](const std::string& key, const Json* fileValue) {
        if (key == "components") {
            if (fileValue || !components.empty()) out[key] = components;
        } else if (key == "children") {
            if (fileValue || !children.empty()) out[key] = children;
        } else if (key == "name") {
            if (fileValue || !unchanged(key) || !was) out[key] = o.name();
        } else if (key == "id" || key == "instance" || key == "template") {
            if (fileValue)
                out[key] = *fileValue;
            else if (key == "template" && now.contains("template"))
                out[key] = true;
        } else if (fileValue && unchanged(key)) {
            out[key] = *fileValue;
        } else if (!unchanged(key)) {
            out[key] = now[key];
        }
    };
    // The entry's keys go first, in the order it holds them; what it lacked follows in
    // kObjectKeyOrder.
    for (const auto& [key, value] : e.items()) put(key, &value);
    for (const char* key : kObjectKeyOrder)
        if (!e.contains(key)) put(key, nullptr);
    return out;
}

std::string SceneWriter::write() const {
    Json objects = Json::array();
    for (const Object* r : scene_.roots) objects.push_back(objectJson(*r));
    // Works on a copy because the records point into source_, and so that other top-level keys of
    // the file survive. The records are not renewed, so a second write still compares with the
    // state at the load.
    Json out = source_;
    if (out.is_array())
        out = std::move(objects);
    else
        out["objects"] = std::move(objects);
    // Without a change the original text goes back byte for byte, whatever its layout. A single
    // edit puts the whole file in the layout below.
    if (out == source_) return text_;
    // The shipped levels' own layout: one space a level, ASCII only.
    return out.dump(1, ' ', true) + "\n";
}

}  // namespace throng
