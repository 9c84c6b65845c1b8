#include "platform/scene/Table.h"

#include "platform/core/Text.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"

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

namespace {

constexpr std::size_t kPreviewChars = 40;

// Appends the compact JSON text of `j` (as dump() writes it) to `out`, but
// stops once `out` is longer than `limit`: a value is described by its first
// characters, so a huge or deeply nested one costs no more than a small one.
// Every level writes a bracket before it goes down, so the recursion is
// bounded by `limit` too.
void appendPreview(const Json& j, std::string& out, std::size_t limit);

// A text as dump() writes it, quoted and escaped, up to just past `limit`. A
// prefix cut at a character boundary escapes to a prefix of the whole text's
// escape, and every byte escapes to at least one character, so limit + 1
// bytes past what `out` holds always overrun it.
void appendTextPreview(const std::string& s, std::string& out, std::size_t limit) {
    if (out.size() > limit) return;
    const std::size_t room = limit + 1 - out.size();
    std::size_t cut = room;
    while (cut < s.size() && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) ++cut;
    if (cut >= s.size()) {
        out += Json(s).dump();
        return;
    }
    std::string head = Json(s.substr(0, cut)).dump();
    head.pop_back();  // the closing quote: the text goes on
    out += head;
}

void appendPreview(const Json& j, std::string& out, std::size_t limit) {
    if (out.size() > limit) return;
    switch (j.type()) {
        case Json::value_t::string:
            appendTextPreview(j.get_ref<const std::string&>(), out, limit);
            return;
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& e : j) {
                if (out.size() > limit) return;
                if (!first) out += ',';
                first = false;
                appendPreview(e, out, limit);
            }
            out += ']';
            return;
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (out.size() > limit) return;
                if (!first) out += ',';
                first = false;
                appendTextPreview(it.key(), out, limit);
                if (out.size() > limit) return;
                out += ':';
                appendPreview(it.value(), out, limit);
            }
            out += '}';
            return;
        }
        default:
            out += j.dump();
            return;  // null, a boolean or a number: a few characters
    }
}

}  // namespace

std::string jsonKind(const Json& j) {
    std::string text;
    appendPreview(j, text, kPreviewChars);
    if (text.size() > kPreviewChars) text = text.substr(0, kPreviewChars - 3) + "...";
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "the boolean " + text;
        case Json::value_t::string:
            return "the text " + text;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "the number " + text;
        case Json::value_t::array:
            return "an array " + text;
        case Json::value_t::object:
            return "an object " + text;
        default:
            return text;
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
    // Through the world's own scene loader, which keeps each template file
    // once (an editor setting a field to one, say).
    Object* loadTemplateFile(std::string_view file) override {
        SceneManager* scenes = SceneManager::find(w_);
        if (!scenes) throw FieldError("this world has no assets folder to load template files from");
        try {
            return &scenes->loader().templateFile(file);
        } catch (const SceneLoadError& e) {
            throw FieldError("template file '" + std::string(file) +
                             "' does not load: " + (e.problems.empty() ? std::string() : e.problems.front()));
        } catch (const AssetError& e) {
            throw FieldError(e.what());
        }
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
    if (f->check) f->check(value);
    for (auto& fn : deferred) fn();
}

void resetComponent(Component& c) {
    // A fresh component of the type holds the defaults. Only settings go
    // back: state is the component's own, and a reset is a designer's act.
    if (c.type().create) {
        const std::unique_ptr<Component> fresh = c.type().create();
        const CloneMap none;
        for (const auto& f : c.type().fields)
            if (f->role == FieldRole::Setting) f->copy(c, *fresh, none);
    }
    if (c.world().editing() && c.world().runs(c)) World::resetHookOf(c);
}

}  // namespace throng
