/*
 * Flattens the live object tree into JSON: each scene's roots are walked recursively, and every
 * object becomes one entry in a single shared array, with its path standing in for nesting.
 * Component values go through their type's field table, whose codecs call back into the world to
 * write references as paths. A single field can also be read through the same table without a
 * walk.
 */
#include "platform/scene/StateDump.h"

#include <unordered_map>

#include "platform/scene/Table.h"

namespace throng {

namespace {

// An empty context is enough here, since the vector codec never calls pathOf.
Json vec3Json(const Vec3& v) { return FieldCodec<Vec3>::dump(v, DumpContext{}); }

Json componentJson(const Component& c, const DumpContext& ctx) {
    Json cj;
    cj["type"] = std::string(c.typeName());
    cj["enabled"] = c.enabled();
    Json fields = Json::object();
    for (const auto& f : c.type().fields) fields[f->name] = f->dump(c, ctx);
    cj["fields"] = std::move(fields);
    return cj;
}

void dumpTree(const World& w, const Object& o, const std::string& path, const DumpContext& ctx, Json& out) {
    Json j;
    j["path"] = path;
    j["name"] = o.name();
    j["scene"] = o.originScene();
    j["activeSelf"] = o.activeSelf();
    j["activeInHierarchy"] = o.activeInHierarchy();
    j["localPosition"] = vec3Json(o.localPosition());
    j["localEuler"] = vec3Json(o.localEulerAngles());
    j["localScale"] = vec3Json(o.localScale());
    j["position"] = vec3Json(o.position());
    j["euler"] = vec3Json(o.eulerAngles());
    Json comps = Json::array();
    for (const auto& c : o.components()) comps.push_back(componentJson(*c, ctx));
    j["components"] = std::move(comps);
    out.push_back(std::move(j));

    // Siblings may share a name, so repeats are numbered from the second: three "Box" children of
    // "Root" give Root/Box, Root/Box[1] and Root/Box[2].
    std::unordered_map<std::string, int> seen;
    for (const Object* child : o.children()) {
        int k = seen[child->name()]++;
        std::string p = path + "/" + child->name() + (k ? "[" + std::to_string(k) + "]" : "");
        dumpTree(w, *child, p, ctx, out);
    }
}

}  // namespace

// Passing false keeps a fractional time at double precision instead of rounding it through float
// text.
Json dumpTime(double seconds) { return detail::floatJson(seconds, false); }

Json dumpState(const World& world) {
    DumpContext ctx{[&world](const Object& o) { return world.pathOf(o); }};
    Json root;
    root["time"] = dumpTime(world.time());
    root["frame"] = world.frameCount();
    Json objects = Json::array();
    for (const Scene* s : world.scenes()) {
        // Counting restarts for each scene, so roots named alike in two scenes get the same path.
        std::unordered_map<std::string, int> seen;
        for (const Object* r : s->roots) {
            int k = seen[r->name()]++;
            dumpTree(world, *r, r->name() + (k ? "[" + std::to_string(k) + "]" : ""), ctx, objects);
        }
    }
    root["objects"] = std::move(objects);
    return root;
}

Json dumpField(const World& world, std::string_view path, std::string_view type, std::string_view field) {
    const Object* o = world.find(path);
    if (!o) return nullptr;
    DumpContext ctx{[&world](const Object& ob) { return world.pathOf(ob); }};
    for (const auto& c : o->components()) {
        if (c->typeName() != type) continue;
        // With several components of one type, the first wins. A null result can also be the
        // field's own value, such as an unset reference.
        if (const FieldDesc* f = c->type().findField(field)) return f->dump(*c, ctx);
    }
    return nullptr;
}

}  // namespace throng
