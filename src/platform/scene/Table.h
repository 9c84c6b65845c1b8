#pragma once
// Component tables: each component type describes its fields and bindable
// operations once, inside the class, so private state stays private:
//
//   static void describe(Table<PortalExample>& t) {
//       t.setting("value", &PortalExample::value).tooltip("How many runners");
//       t.state("hasCollected", &PortalExample::hasCollected);
//       t.operation("fadeThePortal", &PortalExample::fadeThePortal);
//   }
//
// From that table the engine loads scene files (settings only), writes the
// state dump (settings and state, in declaration order), clones objects
// (every field, with references into the cloned tree remapped) and binds
// interface buttons and editor commands to operations.
//
// A field's C++ type picks its codec (FieldCodec<M>): numbers, bool, string,
// vectors, rotations (as Euler degrees), colours, enumerations (by member
// name, see EnumNames), Ref<Object>, Ref<Component type>, Template, and
// std::vector of any of these.

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/scene/TypeInfo.h"

namespace throng {

using Json = nlohmann::ordered_json;

// Bad data in a field; the loader adds the file, object path and field.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A template to clone: an object of the scene kept as a template, or the
// root of a file under assets/templates/.
struct Template {
    Ref<Object> object;
    std::string file;  // "templates/runner.json" for a file template, else empty
    Object* get() const { return object.get(); }
    explicit operator bool() const { return object.get() != nullptr; }
};

// What the codecs need from the scene loader.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    // "Path/To/Object" or "@id"; throws FieldError when it names nothing.
    virtual Object* resolveObject(std::string_view ref) = 0;
    // A file under assets/templates/, loaded once; throws FieldError.
    virtual Object* loadTemplateFile(std::string_view file) = 0;
};

struct LoadContext {
    RefResolver* resolver = nullptr;
    // References resolve after every object of the file exists.
    std::vector<std::function<void()>>* deferred = nullptr;
    void defer(std::function<void()> fn) { deferred->push_back(std::move(fn)); }
};

struct DumpContext {
    std::function<std::string(const Object&)> pathOf;
};

using CloneMap = std::unordered_map<const Object*, Object*>;

// Enumerations name their members for files and dumps:
//   template <> struct EnumNames<Mode> { static constexpr std::array names{"A", "B"}; };
template <class E>
struct EnumNames;

namespace detail {
std::string jsonKind(const Json& j);
Json floatJson(double v, bool isFloat);
template <class E, class = void>
struct HasEnumNames : std::false_type {};
template <class E>
struct HasEnumNames<E, std::void_t<decltype(EnumNames<E>::names)>> : std::true_type {};
// Splits "path#Type" into the object part and the component type (may be empty).
std::pair<std::string_view, std::string_view> splitComponentRef(std::string_view ref);
Component* findComponentByName(const Object& o, std::string_view typeName);
const Object* remapObject(const Object* o, const CloneMap& map);
Component* remapComponent(const Component* c, const CloneMap& map);
std::string refPath(const Component& c, const DumpContext& d);
}  // namespace detail

template <class M, class = void>
struct FieldCodec;

// ---- scalars

template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_floating_point_v<M>>> {
    static std::string typeName() { return "number"; }
    static Json dump(const M& v, const DumpContext&) { return detail::floatJson(v, std::is_same_v<M, float>); }
    static void load(M& v, const Json& j, LoadContext&) {
        if (!j.is_number()) throw FieldError("expected a number, got " + detail::jsonKind(j));
        v = j.get<M>();
    }
    static void copy(M& d, const M& s, const CloneMap&) { d = s; }
};

template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_integral_v<M> && !std::is_same_v<M, bool>>> {
    static std::string typeName() { return "integer"; }
    static Json dump(const M& v, const DumpContext&) { return v; }
    static void load(M& v, const Json& j, LoadContext&) {
        if (j.is_number_integer()) {
            v = j.get<M>();
            return;
        }
        if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>()) {
            v = static_cast<M>(j.get<double>());
            return;
        }
        throw FieldError("expected an integer, got " + detail::jsonKind(j));
    }
    static void copy(M& d, const M& s, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<bool> {
    static std::string typeName() { return "boolean"; }
    static Json dump(const bool& v, const DumpContext&) { return v; }
    static void load(bool& v, const Json& j, LoadContext&) {
        if (!j.is_boolean()) throw FieldError("expected true or false, got " + detail::jsonKind(j));
        v = j.get<bool>();
    }
    static void copy(bool& d, const bool& s, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
    static std::string typeName() { return "text"; }
    static Json dump(const std::string& v, const DumpContext&) { return v; }
    static void load(std::string& v, const Json& j, LoadContext&) {
        if (!j.is_string()) throw FieldError("expected a text, got " + detail::jsonKind(j));
        v = j.get<std::string>();
    }
    static void copy(std::string& d, const std::string& s, const CloneMap&) { d = s; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E> && detail::HasEnumNames<E>::value>> {
    static std::string typeName() { return "one of the names"; }
    static Json dump(const E& v, const DumpContext&) {
        auto i = static_cast<std::size_t>(v);
        const auto& names = EnumNames<E>::names;
        return i < names.size() ? Json(std::string(names[i])) : Json(static_cast<int>(v));
    }
    static void load(E& v, const Json& j, LoadContext&) {
        const auto& names = EnumNames<E>::names;
        if (j.is_string()) {
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == j.get<std::string>()) {
                    v = static_cast<E>(i);
                    return;
                }
        }
        std::string list;
        for (auto n : names) list += (list.empty() ? "" : ", ") + std::string(n);
        throw FieldError("expected one of " + list + ", got " + detail::jsonKind(j));
    }
    static void copy(E& d, const E& s, const CloneMap&) { d = s; }
};

// ---- vectors, rotations, colours

template <int N, class V>
struct FloatArrayCodec {
    static void load(V& v, const Json& j, int minCount = N) {
        if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > N)
            throw FieldError("expected an array of " + std::to_string(N) + " numbers, got " + detail::jsonKind(j));
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) throw FieldError("expected numbers in the array, got " + detail::jsonKind(j[i]));
            v[static_cast<int>(i)] = j[i].template get<float>();
        }
    }
    static Json dump(const V& v) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(detail::floatJson(v[i], true));
        return a;
    }
};

template <>
struct FieldCodec<Vec2> {
    static std::string typeName() { return "[x, y]"; }
    static Json dump(const Vec2& v, const DumpContext&) { return FloatArrayCodec<2, Vec2>::dump(v); }
    static void load(Vec2& v, const Json& j, LoadContext&) { FloatArrayCodec<2, Vec2>::load(v, j); }
    static void copy(Vec2& d, const Vec2& s, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<Vec3> {
    static std::string typeName() { return "[x, y, z]"; }
    static Json dump(const Vec3& v, const DumpContext&) { return FloatArrayCodec<3, Vec3>::dump(v); }
    static void load(Vec3& v, const Json& j, LoadContext&) { FloatArrayCodec<3, Vec3>::load(v, j); }
    static void copy(Vec3& d, const Vec3& s, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<Quat> {
    static std::string typeName() { return "Euler degrees [x, y, z]"; }
    static Json dump(const Quat& q, const DumpContext&) { return FloatArrayCodec<3, Vec3>::dump(vec::toEuler(q)); }
    static void load(Quat& q, const Json& j, LoadContext&) {
        Vec3 e(0.0f);
        FloatArrayCodec<3, Vec3>::load(e, j);
        q = vec::fromEuler(e);
    }
    static void copy(Quat& d, const Quat& s, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<Color> {
    static std::string typeName() { return "[r, g, b, a]"; }
    static Json dump(const Color& c, const DumpContext&) {
        return FloatArrayCodec<4, Vec4>::dump(Vec4(c.r, c.g, c.b, c.a));
    }
    static void load(Color& c, const Json& j, LoadContext&) {
        Vec4 v(1.0f);
        FloatArrayCodec<4, Vec4>::load(v, j, 3);
        c = Color{v.r, v.g, v.b, v.a};
    }
    static void copy(Color& d, const Color& s, const CloneMap&) { d = s; }
};

// ---- references

template <>
struct FieldCodec<Ref<Object>> {
    static std::string typeName() { return "object reference"; }
    static Json dump(const Ref<Object>& r, const DumpContext& d) {
        Object* o = r.get();
        return o ? Json(d.pathOf(*o)) : Json(nullptr);
    }
    static void load(Ref<Object>& r, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            r.reset();
            return;
        }
        if (!j.is_string()) throw FieldError("expected an object path or \"@id\", got " + detail::jsonKind(j));
        std::string text = j.get<std::string>();
        ctx.defer([&r, text, res = ctx.resolver] { r = Ref<Object>(res->resolveObject(text)); });
    }
    static void copy(Ref<Object>& d, const Ref<Object>& s, const CloneMap& map) {
        d = Ref<Object>(const_cast<Object*>(detail::remapObject(s.get(), map)));
    }
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static std::string typeName() { return std::string(T::kTypeName) + " reference"; }
    static Json dump(const Ref<T>& r, const DumpContext& d) {
        T* c = r.get();
        return c ? Json(detail::refPath(*c, d)) : Json(nullptr);
    }
    static void load(Ref<T>& r, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            r.reset();
            return;
        }
        if (!j.is_string())
            throw FieldError("expected a path to an object with " + std::string(T::kTypeName) + ", got " +
                             detail::jsonKind(j));
        std::string text = j.get<std::string>();
        ctx.defer([&r, text, res = ctx.resolver] {
            auto [objPart, typePart] = detail::splitComponentRef(text);
            Object* o = res->resolveObject(objPart);
            T* found = nullptr;
            if (!typePart.empty())
                found = dynamic_cast<T*>(detail::findComponentByName(*o, typePart));
            else
                found = o->getComponent<T>();
            if (!found)
                throw FieldError(
                    "'" + text + "' has no " + (typePart.empty() ? std::string(T::kTypeName) : std::string(typePart)) +
                    " component" +
                    (typePart.empty() ? "" : " of the kind this field takes (" + std::string(T::kTypeName) + ")"));
            r = Ref<T>(found);
        });
    }
    static void copy(Ref<T>& d, const Ref<T>& s, const CloneMap& map) {
        d = Ref<T>(static_cast<T*>(detail::remapComponent(s.get(), map)));
    }
};

template <>
struct FieldCodec<Template> {
    static std::string typeName() { return "template (object path or {\"file\": ...})"; }
    static Json dump(const Template& t, const DumpContext& d) {
        if (!t.file.empty()) return Json(t.file);
        Object* o = t.object.get();
        return o ? Json(d.pathOf(*o)) : Json(nullptr);
    }
    static void load(Template& t, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            t = Template{};
            return;
        }
        if (j.is_object()) {
            if (j.size() != 1 || !j.contains("file") || !j["file"].is_string())
                throw FieldError("a template file is written {\"file\": \"name.json\"}");
            std::string file = j["file"].get<std::string>();
            Object* root = ctx.resolver->loadTemplateFile(file);
            t.object = Ref<Object>(root);
            t.file = "templates/" + file;
            return;
        }
        if (!j.is_string())
            throw FieldError("expected a template: an object path or {\"file\": ...}, got " + detail::jsonKind(j));
        std::string text = j.get<std::string>();
        ctx.defer([&t, text, res = ctx.resolver] { t.object = Ref<Object>(res->resolveObject(text)); });
    }
    static void copy(Template& d, const Template& s, const CloneMap& map) {
        d.file = s.file;
        d.object = Ref<Object>(const_cast<Object*>(detail::remapObject(s.object.get(), map)));
    }
};

// ---- lists

template <class M>
struct FieldCodec<std::vector<M>> {
    static std::string typeName() { return "list of " + FieldCodec<M>::typeName(); }
    static Json dump(const std::vector<M>& v, const DumpContext& d) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(FieldCodec<M>::dump(e, d));
        return a;
    }
    static void load(std::vector<M>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) throw FieldError("expected a list, got " + detail::jsonKind(j));
        v.clear();
        v.resize(j.size());  // sized first: deferred references keep element addresses
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<M>::load(v[i], j[i], ctx);
            } catch (const FieldError& e) {
                throw FieldError("item " + std::to_string(i) + ": " + e.what());
            }
        }
    }
    static void copy(std::vector<M>& d, const std::vector<M>& s, const CloneMap& map) {
        d.clear();
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) FieldCodec<M>::copy(d[i], s[i], map);
    }
};

// ---------------------------------------------------------------- descriptors

enum class FieldRole { Setting, State };

class FieldDesc {
public:
    FieldDesc(std::string n, FieldRole r) : name(std::move(n)), role(r) {}
    virtual ~FieldDesc() = default;
    virtual Json dump(const Component& c, const DumpContext& d) const = 0;
    virtual void load(Component& c, const Json& j, LoadContext& ctx) const = 0;
    virtual void copy(Component& dst, const Component& src, const CloneMap& map) const = 0;
    virtual std::string typeName() const = 0;
    // The names an enumeration field (or a list of one) takes, in order;
    // empty for any other kind. The inspector offers them in a combo.
    virtual std::vector<std::string> choices() const = 0;

    std::string name;
    FieldRole role;
    // The inspector's heading above this field ("Positioning"); the fields
    // after it, up to the next heading, sit under it.
    std::string heading;
    std::string tooltip;
    bool hasRange = false;
    float rangeMin = 0, rangeMax = 0;
    // A further check of a value read from a file, after it loaded; throws
    // FieldError (a name that must be in a table, say).
    std::function<void(const Json&)> check;
};

namespace detail {
template <class M, class = void>
struct ChoicesOf {
    static std::vector<std::string> get() { return {}; }
};
template <class E>
struct ChoicesOf<E, std::enable_if_t<std::is_enum_v<E> && HasEnumNames<E>::value>> {
    static std::vector<std::string> get() {
        const auto& names = EnumNames<E>::names;
        return std::vector<std::string>(names.begin(), names.end());
    }
};
template <class E>
struct ChoicesOf<std::vector<E>> : ChoicesOf<E> {};
}  // namespace detail

template <class C, class B, class M>
class MemberField final : public FieldDesc {
public:
    MemberField(std::string n, FieldRole r, M B::*m) : FieldDesc(std::move(n), r), member_(m) {}
    Json dump(const Component& c, const DumpContext& d) const override {
        return FieldCodec<M>::dump(static_cast<const C&>(c).*member_, d);
    }
    void load(Component& c, const Json& j, LoadContext& ctx) const override {
        FieldCodec<M>::load(static_cast<C&>(c).*member_, j, ctx);
    }
    void copy(Component& dst, const Component& src, const CloneMap& map) const override {
        FieldCodec<M>::copy(static_cast<C&>(dst).*member_, static_cast<const C&>(src).*member_, map);
    }
    std::string typeName() const override { return FieldCodec<M>::typeName(); }
    std::vector<std::string> choices() const override { return detail::ChoicesOf<M>::get(); }

private:
    M B::*member_;
};

class OperationDesc {
public:
    explicit OperationDesc(std::string n) : name(std::move(n)) {}
    virtual ~OperationDesc() = default;
    // Calls the operation with JSON arguments; throws FieldError on a wrong
    // count or kind of argument.
    virtual void invoke(Component& c, const Json& args) const = 0;
    virtual std::size_t arity() const = 0;
    std::string name;
    // Offered to a designer while the scene is edited (the component's
    // context menu, `throng edit --run`), not only to buttons and code.
    bool command = false;
};

namespace detail {
template <class A>
std::decay_t<A> argFromJson(const Json& j) {
    using D = std::decay_t<A>;
    D v{};
    std::vector<std::function<void()>> none;
    LoadContext ctx{nullptr, &none};
    FieldCodec<D>::load(v, j, ctx);
    return v;
}
}  // namespace detail

template <class C, class Fn, class... A>
class MemberOperation final : public OperationDesc {
public:
    MemberOperation(std::string n, Fn fn) : OperationDesc(std::move(n)), fn_(fn) {}
    void invoke(Component& c, const Json& args) const override {
        if (!args.is_array() || args.size() != sizeof...(A))
            throw FieldError(name + " takes " + std::to_string(sizeof...(A)) + " argument(s)");
        call(static_cast<C&>(c), args, std::index_sequence_for<A...>{});
    }
    std::size_t arity() const override { return sizeof...(A); }

private:
    template <std::size_t... I>
    void call(C& c, const Json& args, std::index_sequence<I...>) const {
        (c.*fn_)(detail::argFromJson<A>(args[I])...);
    }
    Fn fn_;
};

class FieldOptions {
public:
    explicit FieldOptions(FieldDesc& d) : d_(&d) {}
    FieldOptions& heading(std::string h) {
        d_->heading = std::move(h);
        return *this;
    }
    FieldOptions& tooltip(std::string t) {
        d_->tooltip = std::move(t);
        return *this;
    }
    FieldOptions& range(float lo, float hi) {
        d_->hasRange = true;
        d_->rangeMin = lo;
        d_->rangeMax = hi;
        return *this;
    }
    FieldOptions& check(std::function<void(const Json&)> fn) {
        d_->check = std::move(fn);
        return *this;
    }

private:
    FieldDesc* d_;
};

template <class C>
class Table {
public:
    explicit Table(TypeInfo& info) : info_(info) {}

    // A setting: loaded from scene files, dumped, cloned.
    template <class M, class B>
    FieldOptions setting(std::string name, M B::*m) {
        return add<M, B>(std::move(name), FieldRole::Setting, m);
    }
    // Run-time state: dumped and cloned, never read from files.
    template <class M, class B>
    FieldOptions state(std::string name, M B::*m) {
        return add<M, B>(std::move(name), FieldRole::State, m);
    }
    template <class R, class B, class... A>
    void operation(std::string name, R (B::*fn)(A...)) {
        static_assert(std::is_base_of_v<B, C>);
        info_.operations.push_back(std::make_unique<MemberOperation<B, decltype(fn), A...>>(std::move(name), fn));
    }
    template <class R, class B, class... A>
    void operation(std::string name, R (B::*fn)(A...) const) {
        static_assert(std::is_base_of_v<B, C>);
        info_.operations.push_back(std::make_unique<MemberOperation<B, decltype(fn), A...>>(std::move(name), fn));
    }
    // An operation that is also an editor command ("Run", "ApplyPositioning").
    template <class R, class B, class... A>
    void command(std::string name, R (B::*fn)(A...)) {
        operation(std::move(name), fn);
        info_.operations.back()->command = true;
    }
    // The component also runs while a scene is only edited.
    void runInEditor() { info_.runInEditor = true; }

private:
    template <class M, class B>
    FieldOptions add(std::string name, FieldRole role, M B::*m) {
        static_assert(std::is_base_of_v<B, C>, "the field must belong to the component or a base of it");
        info_.fields.push_back(std::make_unique<MemberField<C, B, M>>(std::move(name), role, m));
        return FieldOptions(*info_.fields.back());
    }
    TypeInfo& info_;
};

namespace detail {
template <class T, class = void>
struct HasDescribe : std::false_type {};
template <class T>
struct HasDescribe<T, std::void_t<decltype(T::describe(std::declval<Table<T>&>()))>> : std::true_type {};
template <class T, class = void>
struct HasTypeName : std::false_type {};
template <class T>
struct HasTypeName<T, std::void_t<decltype(T::kTypeName)>> : std::true_type {};
}  // namespace detail

template <class T>
const TypeInfo& typeInfoOf() {
    static_assert(std::is_base_of_v<Component, T>);
    static const TypeInfo info = [] {
        TypeInfo i;
        if constexpr (detail::HasTypeName<T>::value)
            i.name = std::string(T::kTypeName);
        else
            i.name = typeid(T).name();
        i.callbacks = detail::CallbackProbe::flagsOf<T>();
        i.contacts = detail::CallbackProbe::contactsOf<T>();
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            i.create = [] { return std::unique_ptr<Component>(new T()); };
        if constexpr (detail::HasDescribe<T>::value) {
            Table<T> t(i);
            T::describe(t);
        }
        return i;
    }();
    return info;
}

}  // namespace throng

namespace throng {

// Sets one field of a component through its table, as a scene file would
// (references are paths looked up in the world's loaded scenes). For tests,
// benchmarks and editor commands. Throws FieldError.
void setField(World& world, Component& c, std::string_view field, const Json& value);

// The editor's "Reset": the component's settings go back to its type's
// defaults, then, while editing, its reset hook (onReset) runs.
void resetComponent(Component& c);

}  // namespace throng
