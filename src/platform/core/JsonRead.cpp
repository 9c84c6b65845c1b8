#include "platform/core/JsonRead.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace throng {

namespace {

using Json = nlohmann::ordered_json;

struct Place {
    std::size_t line = 1, column = 1;
};

// Line and column (from 1) of the byte at `offset`.
Place placeOf(std::string_view text, std::size_t offset) {
    Place p;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

std::string at(const Place& p) { return "line " + std::to_string(p.line) + ", column " + std::to_string(p.column); }

// Where the nesting first goes deeper than the limit: the bracket that opens
// level kJsonDepthLimit + 1, outside strings. Only called once the parser has
// seen that it does.
std::size_t tooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kJsonDepthLimit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

// Builds the value as nlohmann's parse() does (a repeated key keeps its first
// place and takes the last value), watching the depth. An ordered object
// looks a key up by walking its entries, which would make an object of n
// keys cost n squared to read; an object that grows past a few keys gets an
// index of its keys for as long as it is being read.
class Handler {
public:
    explicit Handler(Json& root) : root_(root) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return put(Json(v)); }
    bool string(Json::string_t& v) { return put(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }
    bool key(Json::string_t& v) {
        key_ = std::move(v);
        return true;
    }
    bool start_object(std::size_t) { return deeper() && open(Json::object()); }
    bool start_array(std::size_t) { return deeper() && open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& e) {
        error_ = Failure{position, lastToken, e.id, e.what()};
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    struct Failure {
        std::size_t position;  // the byte just past the token the parser stopped at
        std::string token;
        int id;
        std::string what;
    };
    const std::optional<Failure>& failure() const { return error_; }

private:
    // Up to this many keys an object is searched entry by entry.
    static constexpr std::size_t kIndexFrom = 16;

    struct Open {
        Json* value;
        std::unordered_map<std::string, std::size_t> index;  // key -> entry, once indexed
    };

    bool deeper() {
        if (++depth_ <= kJsonDepthLimit) return true;
        tooDeep_ = true;
        return false;
    }

    // Where the next value goes: the root, the end of the open array, or
    // the open object's entry for the last key read.
    Json& slot() {
        if (open_.empty()) return root_;
        Open& o = open_.back();
        if (o.value->is_array()) {
            o.value->get_ref<Json::array_t&>().emplace_back();
            return o.value->get_ref<Json::array_t&>().back();
        }
        // The entries as the plain list they are kept in, past the map's
        // own searching operator[].
        auto& entries = static_cast<Json::object_t::Container&>(o.value->get_ref<Json::object_t&>());
        if (!o.index.empty()) {
            if (const auto found = o.index.find(key_); found != o.index.end()) return entries[found->second].second;
        } else {
            for (auto& entry : entries)
                if (entry.first == key_) return entry.second;
        }
        entries.emplace_back(key_, nullptr);
        if (!o.index.empty()) {
            o.index.emplace(key_, entries.size() - 1);
        } else if (entries.size() > kIndexFrom) {
            for (std::size_t i = 0; i < entries.size(); ++i) o.index.emplace(entries[i].first, i);
        }
        return entries.back().second;
    }

    bool put(Json&& v) {
        slot() = std::move(v);
        return true;
    }
    bool open(Json&& container) {
        Json& at = slot();
        at = std::move(container);
        // The open container is the last entry of its parent until it
        // closes, so nothing moves it while it is being read.
        open_.push_back(Open{&at, {}});
        return true;
    }
    bool close() {
        --depth_;
        open_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Open> open_;
    Json::string_t key_;
    int depth_ = 0;
    bool tooDeep_ = false;
    std::optional<Failure> error_;
};

// nlohmann's exception ids: 406 is a number that overflows a double.
constexpr int kNumberOverflow = 406;

std::string describe(std::string_view text, const Handler::Failure& f) {
    if (f.id == kNumberOverflow) {
        const std::size_t start = f.position >= f.token.size() ? f.position - f.token.size() : 0;
        std::string token = f.token.size() > 40 ? f.token.substr(0, 37) + "..." : f.token;
        return at(placeOf(text, start)) + ": " + token + " is a number beyond the range of a double";
    }
    // A parse error's own text already says where ("parse error at line 2,
    // column 5: syntax error ..."); only its "[json.exception...]" tag goes.
    const auto from = f.what.find("parse error");
    if (from != std::string::npos) return "not valid JSON: " + f.what.substr(from);
    return at(placeOf(text, f.position)) + ": not valid JSON: " + f.what;
}

}  // namespace

nlohmann::ordered_json parseJson(std::string_view text, const std::string& shownAs) {
    Json result;
    Handler h(result);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &h);
    } catch (const nlohmann::json::exception& e) {
        // The builder reports everything through parse_error; this is a
        // guard for any other way the library may fail.
        throw JsonReadError(shownAs, std::string("not valid JSON: ") + e.what());
    }
    if (ok) return result;
    if (h.tooDeep())
        throw JsonReadError(shownAs, at(placeOf(text, tooDeepAt(text))) + ": arrays and objects nest deeper than " +
                                         std::to_string(kJsonDepthLimit) + " levels, the most a file may hold");
    if (h.failure()) throw JsonReadError(shownAs, describe(text, *h.failure()));
    throw JsonReadError(shownAs, "not valid JSON");
}

}  // namespace throng
