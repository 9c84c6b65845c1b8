#include "platform/scene/Assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/JsonRead.h"

namespace throng {

namespace fs = std::filesystem;

namespace {

// The longest name of one file or folder the file systems we run on take,
// and a bound on the whole path well inside what the system accepts.
constexpr std::size_t kNameLimit = 255;
constexpr std::size_t kPathLimit = 1024;
// How much of a name a message shows.
constexpr std::size_t kShownLimit = 80;

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

std::string hexByte(unsigned char c) {
    static const char digits[] = "0123456789abcdef";
    return std::string("\\x") + digits[c >> 4] + digits[c & 15];
}

// Whether `root` (canonical) is still a folder and not a link, and `rel`
// (lexically normal, without "..") names an existing file or folder below it
// through folders that are not links either: then `root / rel` is the
// canonical path itself, as weakly_canonical would give it.
bool plainBelow(const fs::path& root, const fs::path& rel) {
    if (rel.empty()) return false;
    struct stat st;
    std::string at = root.native();
    if (::lstat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    for (const auto& part : rel) {
        const std::string& name = part.native();
        if (name.empty() || name == "." || name == "..") return false;
        if (!S_ISDIR(st.st_mode)) return false;  // a name below a file
        at += '/';
        at += name;
        if (::lstat(at.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
    }
    return true;
}

}  // namespace

std::string shownName(std::string_view name) {
    std::string out;
    std::size_t i = 0;
    for (; i < name.size() && out.size() < kShownLimit; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        out += isControl(c) ? hexByte(c) : std::string(1, name[i]);
    }
    if (i == name.size()) return "'" + out + "'";
    // Cut at the start of a character, not inside one.
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xc0) == 0x80) out.pop_back();
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xc0) out.pop_back();
    return "'" + out + "...' (" + std::to_string(name.size()) + " characters)";
}

Assets::Assets(const fs::path& root) {
    std::error_code ec;
    fs::path full = fs::absolute(root, ec);
    if (ec) full = root;
    root_ = fs::weakly_canonical(full, ec);
    if (ec) {
        root_ = full.lexically_normal();
        return;
    }
    // Only a folder that exists came out of that with every link resolved.
    canonicalRoot_ = fs::is_directory(root_, ec);
}

fs::path Assets::resolve(std::string_view relative) const {
    const std::string text(relative);
    if (text.empty()) throw AssetError("an empty asset path; name a file inside the assets folder");
    for (const char ch : text)
        if (isControl(static_cast<unsigned char>(ch)))
            throw AssetError(shownName(text) + " holds the control character " +
                             hexByte(static_cast<unsigned char>(ch)) + "; an asset path is printable text");
    if (text.size() > kPathLimit)
        throw AssetError(shownName(text) + " is too long: an asset path is at most " + std::to_string(kPathLimit) +
                         " characters");
    fs::path p(text);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
        throw AssetError(shownName(text) + " is an absolute path; asset paths are relative to the assets folder");
    for (const auto& part : p)
        if (part.native().size() > kNameLimit)
            throw AssetError(shownName(text) + " holds a name of " + std::to_string(part.native().size()) +
                             " characters; a file or folder name is at most " + std::to_string(kNameLimit));
    fs::path norm = p.lexically_normal();
    if (!norm.empty() && *norm.begin() == "..") throw AssetError(shownName(text) + " leaves the assets folder");
    // The common case, a file reached through plain folders: root_ is
    // canonical already, so the path needs no resolving, and asking the
    // system about the folder and each name below it is enough to know
    // that. Anything else (a link, a missing name, "."), is resolved whole.
    if (canonicalRoot_ && plainBelow(root_, norm)) return root_ / norm;
    // The error_code form: the system may still refuse the path (a link loop,
    // a folder that cannot be searched), and that is the path's problem to
    // report, not a reason to stop the game.
    std::error_code ec;
    fs::path full = fs::weakly_canonical(root_ / norm, ec);
    if (ec) throw AssetError(shownName(text) + " cannot be looked up in the assets folder: " + ec.message());
    auto rel = full.lexically_relative(root_);
    if (rel.empty() || *rel.begin() == "..") throw AssetError(shownName(text) + " leads outside the assets folder");
    return full;
}

namespace {

// Read in one go into a string of the file's size: every load reads its
// scene file again to see whether it changed.
std::string readText(const fs::path& full, const std::string& shownAs) {
    const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw AssetError(shownAs + ": cannot open the file (does it exist?)");
    struct stat st;
    std::string text;
    // One byte more than the file holds, so the read that finds the end
    // needs no room made for it.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        text.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        // A file that grew since fstat (or tells no size) is read to its end all the same.
        if (got == text.size()) text.resize(std::max<std::size_t>(4096, text.size() * 2));
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the end, or a file that cannot be read (a folder): what came so far
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return text;
}

nlohmann::ordered_json parseText(const std::string& text, const std::string& shownAs) {
    try {
        return parseJson(text, shownAs);
    } catch (const JsonReadError& e) {
        throw AssetError(e.what());
    }
}

}  // namespace

nlohmann::ordered_json readJsonFile(const fs::path& full, const std::string& shownAs) {
    return parseText(readText(full, shownAs), shownAs);
}

nlohmann::ordered_json Assets::readJson(std::string_view relative) const { return *document(relative); }

std::shared_ptr<const nlohmann::ordered_json> Assets::document(std::string_view relative) const {
    const std::string shownAs(relative);
    const fs::path full = resolve(relative);
    std::string text = readText(full, shownAs);
    const std::string key = full.string();
    auto it = kept_.find(key);
    if (it != kept_.end()) {
        if (it->second.text == text) {
            it->second.lastUse = ++uses_;
            return it->second.doc;
        }
        keptBytes_ -= it->second.text.size();
        kept_.erase(it);
    }
    auto doc = std::make_shared<const nlohmann::ordered_json>(parseText(text, shownAs));
    if (text.size() > kKeptTextLimit) return doc;
    while (keptBytes_ + text.size() > kKeptTextLimit) {
        auto oldest = kept_.begin();
        for (auto k = kept_.begin(); k != kept_.end(); ++k)
            if (k->second.lastUse < oldest->second.lastUse) oldest = k;
        keptBytes_ -= oldest->second.text.size();
        kept_.erase(oldest);
    }
    keptBytes_ += text.size();
    kept_.emplace(key, Kept{std::move(text), doc, ++uses_});
    return doc;
}

}  // namespace throng
