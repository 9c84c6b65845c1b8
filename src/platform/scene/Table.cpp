#include "platform/scene/Table.h"

#include "platform/core/Text.h"
#include "platform/scene/Registry.h"

namespace throng {

const FieldDesc* TypeInfo::findField(std::string_view n) const {
    for (const auto& f : fields)
        if (f->name == n) return f.get();
    return nullptr;
}

const OperationDesc* TypeInfo::findOperation(std::string_view n) const {
    for (const auto& o : operations)
        if (o->name == n) return o.get();
    return nullptr;
}

Registry& Registry::global() {
    static Registry r;
    return r;
}

namespace detail {

std::string jsonKind(const Json& j) {
    std::string text = j.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "the boolean " + text;
        case Json::value_t::string: return "the text " + text;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "the number " + text;
        case Json::value_t::array: return "an array " + text;
        case Json::value_t::object: return "an object " + text;
        default: return text;
    }
}

// Floats are written as the shortest text that reads back as the same float;
// whole numbers as integers ("-3", not "-3.0"); -0 as 0.
Json floatJson(double v, bool isFloat) {
    if (std::isnan(v) || std::isinf(v)) return nullptr;
    if (v == 0) return 0;
    if (std::floor(v) == v && std::fabs(v) < 1e15) return static_cast<int64_t>(v);
    if (!isFloat) return v;
    // The double nearest that text prints back as the same text.
    return std::strtod(floatText(static_cast<float>(v)).c_str(), nullptr);
}

std::pair<std::string_view, std::string_view> splitComponentRef(std::string_view ref) {
    auto hash = ref.rfind('#');
    if (hash == std::string_view::npos) return {ref, {}};
    return {ref.substr(0, hash), ref.substr(hash + 1)};
}

Component* findComponentByName(const Object& o, std::string_view typeName) {
    for (const auto& c : o.components())
        if (c->typeName() == typeName) return c.get();
    return nullptr;
}

const Object* remapObject(const Object* o, const CloneMap& map) {
    if (!o) return nullptr;
    auto it = map.find(o);
    return it == map.end() ? o : it->second;
}

Component* remapComponent(const Component* c, const CloneMap& map) {
    if (!c) return nullptr;
    auto it = map.find(&c->object());
    if (it == map.end()) return const_cast<Component*>(c);
    // The same place among the copy's components.
    const auto& src = c->object().components();
    const auto& dst = it->second->components();
    for (std::size_t i = 0; i < src.size() && i < dst.size(); ++i)
        if (src[i].get() == c) return dst[i].get();
    return nullptr;
}

std::string refPath(const Component& c, const DumpContext& d) {
    return d.pathOf(c.object()) + "#" + std::string(c.typeName());
}

}  // namespace detail
}  // namespace throng

#include "platform/core/World.h"

namespace throng {

namespace {
class WorldResolver final : public RefResolver {
public:
    explicit WorldResolver(World& w) : w_(w) {}
    Object* resolveObject(std::string_view ref) override {
        Object* o = w_.find(ref);
        if (!o) throw FieldError("'" + std::string(ref) + "' names no object");
        return o;
    }
    Object* loadTemplateFile(std::string_view) override {
        throw FieldError("template files are named in scene files, not set directly");
    }

private:
    World& w_;
};
}  // namespace

void setField(World& world, Component& c, std::string_view field, const Json& value) {
    const FieldDesc* f = c.type().findField(field);
    if (!f) throw FieldError(std::string(c.typeName()) + " has no field '" + std::string(field) + "'");
    WorldResolver resolver(world);
    std::vector<std::function<void()>> deferred;
    LoadContext ctx{&resolver, &deferred};
    f->load(c, value, ctx);
    for (auto& fn : deferred) fn();
}

}  // namespace throng
