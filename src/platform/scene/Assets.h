#pragma once
// The assets folder: every file a scene or setting names is looked up here,
// and no such name may lead outside it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace throng {

struct AssetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads and parses a JSON file anywhere on disk (through parseJson, so at
// most kJsonDepthLimit deep); errors name it as `shownAs`.
nlohmann::ordered_json readJsonFile(const std::filesystem::path& path, const std::string& shownAs);

// A name from outside, quoted for a message: control characters written as
// \xNN, and a long one cut short with its length ("'aaa...' (300 characters)").
std::string shownName(std::string_view name);

class Assets {
public:
    explicit Assets(const std::filesystem::path& root);
    const std::filesystem::path& root() const { return root_; }

    // `relative` is a path inside the assets folder ("scenes/level1.json").
    // Throws AssetError, and nothing else, for a path that is empty, holds a
    // control character (a NUL byte too), is longer than 1024 characters or
    // holds a name longer than 255, is absolute, leaves the folder (by "..",
    // or through a link that points outside) or that the system refuses to
    // look up.
    std::filesystem::path resolve(std::string_view relative) const;
    // Reads and parses a JSON file; the error names the file and the line.
    nlohmann::ordered_json readJson(std::string_view relative) const;
    // The same document, shared: a file whose bytes are those it had when it
    // was last parsed here is not parsed again (a level loaded a second
    // time, a template file in every load). The file is still read each
    // time, so a file rewritten on disk (edit mode, `throng edit`) is always
    // parsed anew, whatever its time stamp says. Not for several threads.
    std::shared_ptr<const nlohmann::ordered_json> document(std::string_view relative) const;

    // At most this many bytes of file text are kept with their documents
    // (every scene and template file of the game fits several times over);
    // beyond it, the documents used longest ago are dropped first.
    static constexpr std::size_t kKeptTextLimit = 2u << 20;

private:
    struct Kept {
        std::string text;
        std::shared_ptr<const nlohmann::ordered_json> doc;
        uint64_t lastUse = 0;
    };
    std::filesystem::path root_;
    bool canonicalRoot_ = false;                // an existing folder, reached through no link
    mutable std::map<std::string, Kept> kept_;  // by resolved path
    mutable std::size_t keptBytes_ = 0;
    mutable uint64_t uses_ = 0;
};

}  // namespace throng
