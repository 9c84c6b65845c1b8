/*
 * Holds parseJson to nlohmann's own parser on text it must accept, and to exact error wording and
 * places on text it must refuse. The string helpers build nesting far too deep to write by hand.
 * Good text is compared both as a value and as dumped text, while bad text runs through a table of
 * cases in one loop.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/JsonRead.h"

namespace throng::test {
namespace {

// nested(2, "0") gives [[0]]; with `inside` left empty the innermost array is empty.
std::string nested(int depth, const std::string& inside = "") {
    return std::string(static_cast<std::size_t>(depth), '[') + inside +
           std::string(static_cast<std::size_t>(depth), ']');
}

std::string repeated(const std::string& part, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += part;
    return s;
}

TEST(JsonRead, GoodTextGivesWhatTheLibrarysParseGives) {
    // Key order, a repeated key, escapes, big and small numbers, and brackets
    // inside strings, which are text and not nesting; an object with more
    // keys than are searched one by one, a repeated key among them.
    std::string many = "{";
    for (int i = 0; i < 40; ++i) many += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    // The right side is built in full before it is appended, so the inner copy of `many` holds
    // just k0 to k39 before its own z.
    many += "\"k3\": \"again\", \"k40\": [" + many + "\"z\": 0}]}";
    // The outer object is one level, so 999 arrays inside it reach 1000, the deepest that is
    // accepted.
    const std::string text =
        "{\"b\": [1, -2, 18446744073709551615, 1e308, 0.1], \"a\": {\"x\": null, \"x\": true},\n"
        " \"s\": \"[[{\\\"\\u00e9\\n\", \"deep\": " +
        nested(999) + ", \"many\": " + many + "}";
    const auto j = parseJson(text, "f.json");
    EXPECT_EQ(j, nlohmann::ordered_json::parse(text));
    // The library's == takes 1 and 1.0 as equal; the dumped text tells them apart.
    EXPECT_EQ(j.dump(), nlohmann::ordered_json::parse(text).dump());
}

TEST(JsonRead, BadTextIsOneErrorThatNamesTheFileThePlaceAndTheFault) {
    // Columns count from 1 and name the bracket that goes too deep: 1000 objects of five
    // characters each put the next one at column 5001. An empty `expected` means the text must
    // parse.
    const struct Case {
        const char* name;
        std::string text;
        std::string expected;  // after "f.json: "
    } cases[] = {
        {"a thousand levels is the most", nested(1000), ""},
        {"one level more", nested(1001), "line 1, column 1001: arrays and objects nest deeper than 1000 levels"},
        {"a hundred thousand levels", "{\"a\":\n  " + nested(100000), "line 2, column 1002: arrays and objects nest"},
        {"objects count as arrays do", repeated("{\"a\":", 1001), "line 1, column 5001: arrays and objects nest"},
        {"beyond a double", "{\"x\": [0,\n 1e400]}",
         "line 2, column 2: 1e400 is a number beyond the range of a double"},
        {"beyond a double, negative", "-2.5e999",
         "line 1, column 1: -2.5e999 is a number beyond the range of a double"},
        {"cut off", "{\"x\": [1,", "not valid JSON: parse error at line 1, column 10"},
        {"something after the value", "{} {}", "not valid JSON: parse error at line 1, column 4"},
        {"bytes that are not UTF-8", "[\"\xff\"]", "not valid JSON: parse error at line 1, column 3"},
        {"empty", "", "not valid JSON: parse error at line 1, column 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected.empty()) {
            EXPECT_NO_THROW(parseJson(c.text, "f.json"));
            continue;
        }
        try {
            parseJson(c.text, "f.json");
            ADD_FAILURE() << "no error";
        } catch (const JsonReadError& e) {
            // rfind from position 0 matches at the start alone, so a case may leave off the end of
            // the message.
            EXPECT_EQ(std::string(e.what()).rfind("f.json: " + c.expected, 0), 0u) << e.what();
            EXPECT_EQ(std::string(e.what()), "f.json: " + e.problem);
        }
    }
}

}  // namespace
}  // namespace throng::test
