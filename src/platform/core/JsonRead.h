#pragma once
// The one way the game parses JSON text that comes from outside: scenes,
// templates, input traces and the saved settings.
//
// - Arrays and objects nest at most kJsonDepthLimit deep. Everything that
//   walks a parsed value (the scene loader, dump(), the field codecs) recurses
//   on the machine stack, so a deeper file is refused here, while it is
//   parsed, before any such walk could overflow the stack.
// - Every way nlohmann's parser fails (bad syntax, a number beyond the range
//   of a double such as 1e400, ...) comes out as one JsonReadError that names
//   the file, the line and column, and what is wrong.
// - Good text gives exactly the value nlohmann::ordered_json::parse gives.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace throng {

inline constexpr int kJsonDepthLimit = 1000;

struct JsonReadError : std::runtime_error {
    JsonReadError(const std::string& shownAs, std::string problem_)
        : std::runtime_error(shownAs + ": " + problem_), problem(std::move(problem_)) {}
    // What is wrong and where in the text, without the file's name:
    // "line 3, column 14: 1e400 is a number beyond the range of a double".
    std::string problem;
};

// Parses `text`; an error names the file as `shownAs`.
nlohmann::ordered_json parseJson(std::string_view text, const std::string& shownAs);

}  // namespace throng
