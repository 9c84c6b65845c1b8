#include "platform/core/JsonRead.h"

#include <optional>

namespace throng {

namespace {

using Json = nlohmann::ordered_json;
// nlohmann's own DOM builder, so good text gives the value parse() gives;
// the handler below only watches the depth and catches the failure.
using DomBuilder = nlohmann::detail::json_sax_dom_parser<Json>;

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
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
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

class Handler {
public:
    explicit Handler(Json& root) : dom_(root, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool key(Json::string_t& v) { return dom_.key(v); }
    bool start_object(std::size_t n) { return deeper() && dom_.start_object(n); }
    bool start_array(std::size_t n) { return deeper() && dom_.start_array(n); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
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
    bool deeper() {
        if (++depth_ <= kJsonDepthLimit) return true;
        tooDeep_ = true;
        return false;
    }

    DomBuilder dom_;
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
