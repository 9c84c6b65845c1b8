#include "platform/store/SettingsStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/JsonRead.h"
#include "platform/core/Log.h"

namespace throng {

namespace fs = std::filesystem;

namespace {

fs::path tempFileOf(const fs::path& file) {
    fs::path t = file;
    t += ".tmp";
    return t;
}

fs::path folderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

std::string lastError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// A value, short, for a message: never the whole of a large one.
std::string shortValue(const nlohmann::ordered_json& v) {
    if (v.is_array()) return "an array of " + std::to_string(v.size());
    if (v.is_object()) return "an object of " + std::to_string(v.size()) + " keys";
    if (v.is_string()) {
        const auto& text = v.get_ref<const std::string&>();
        if (text.size() > 40) return "a text of " + std::to_string(text.size()) + " characters";
    }
    return v.dump();
}

// Why a saved value is not a 32-bit integer, or empty.
std::string valueProblem(const nlohmann::ordered_json& v) {
    bool fits = false;
    if (v.is_number_unsigned()) {
        fits = v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
    } else if (v.is_number_integer()) {
        const int64_t x = v.get<int64_t>();
        fits = x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max();
    }
    return fits ? std::string() : shortValue(v) + ", not a whole number that fits in 32 bits";
}

}  // namespace

SettingsStore& SettingsStore::of(World& w) { return w.ensureSystem<SettingsStore>(); }

SettingsStore::SettingsStore(World& w) : world_(w) {}

// A destructor must not throw; flush reports a refused save itself, so what
// could still escape here is a failed allocation while logging it.
SettingsStore::~SettingsStore() {
    try {
        flush();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "settings: the last changes were not saved (%s)\n", e.what());
    }
}

void SettingsStore::open(const fs::path& file) {
    file_ = file;
    putAside_.clear();
    values_.clear();
    saving_ = true;
    unsaved_ = refused_ = false;
    std::error_code ec;
    fs::create_directories(folderOf(file_), ec);
    if (ec) log().warn("settings: cannot make the folder of {}: {}", file_.string(), ec.message());
    // A temporary file is what a crash left mid-write; the real file is whole.
    fs::remove(tempFileOf(file_), ec);
    load(true);
}

void SettingsStore::openReadOnly(const fs::path& file) {
    file_ = file;
    putAside_.clear();
    values_.clear();
    saving_ = false;
    unsaved_ = refused_ = false;
    load(false);
}

std::string SettingsStore::source() const { return file_.empty() ? "the settings in memory" : file_.string(); }

int SettingsStore::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void SettingsStore::setInt(const std::string& key, int value) {
    values_[key] = value;
    world_.record("store", "setInt", nullptr, nlohmann::ordered_json::array({key, value}));
    if (saving_) unsaved_ = true;
}

void SettingsStore::flush() {
    if (!unsaved_) return;
    unsaved_ = false;
    std::string error;
    if (!save(error)) {
        // Once per spell of refusals: a full disk would otherwise warn every frame.
        if (!refused_)
            log().warn("settings: cannot save {} ({}); progress is kept in memory and saved when the disk takes it",
                       file_.string(), error);
        refused_ = true;
        return;
    }
    if (refused_) log().info("settings: saved {} again", file_.string());
    refused_ = false;
}

void SettingsStore::load(bool mayPutAside) {
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    const auto damaged = [&](const std::string& why) {
        if (mayPutAside) return putAsideDamaged(why);
        log().warn("settings: {} is damaged ({}); playing on from defaults, the file is left as it is", file_.string(),
                   why);
    };
    std::ifstream in(file_, std::ios::binary);
    if (!in) return damaged("it cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::ordered_json j;
    try {
        j = parseJson(text.str(), file_.string());
    } catch (const JsonReadError& e) {
        return damaged(e.problem);
    }
    if (!j.is_object()) return damaged("not a JSON object");
    // Each key stands alone: a bad one takes its default, the others are kept.
    std::string bad;
    int badCount = 0;
    for (const auto& [key, v] : j.items()) {
        if (std::string why = valueProblem(v); !why.empty()) {
            bad += (badCount++ ? "; '" : "'") + key + "' is " + why;
            continue;
        }
        values_[key] = static_cast<int>(v.get<int64_t>());
    }
    if (badCount > 0) keepGoodKeys(bad, mayPutAside);
}

void SettingsStore::keepGoodKeys(const std::string& bad, bool mayPutAside) {
    const std::string kept = std::to_string(values_.size()) + (values_.size() == 1 ? " key" : " keys");
    if (!mayPutAside) {
        log().warn(
            "settings: {} has bad values ({}); those play on from their defaults, the other {} kept, the file "
            "is left as it is",
            file_.string(), bad, kept);
        return;
    }
    // The damaged file is copied, not moved, and then replaced by the keys
    // that held in one atomic save: at every moment the folder has a file
    // with every good key in it.
    const fs::path aside = freeAsideName();
    std::error_code ec;
    fs::copy_file(file_, aside, ec);
    if (ec) {
        log().warn(
            "settings: {} has bad values ({}) and cannot be copied aside ({}); those play on from their "
            "defaults, the other {} kept",
            file_.string(), bad, ec.message(), kept);
        return;
    }
    putAside_ = aside;
    std::string error;
    if (!save(error)) {
        log().warn(
            "settings: {} has bad values ({}); kept as {}, those play on from their defaults, the other {} "
            "kept; the mended file cannot be saved yet ({})",
            file_.string(), bad, aside.string(), kept, error);
        unsaved_ = refused_ = true;
        return;
    }
    log().warn("settings: {} has bad values ({}); kept as {}, those play on from their defaults, the other {} kept",
               file_.string(), bad, aside.string(), kept);
}

fs::path SettingsStore::freeAsideName() const {
    fs::path aside;
    std::error_code ec;
    for (int n = 1;; ++n) {
        aside = file_;
        aside += ".damaged-" + std::to_string(n);
        if (!fs::exists(aside, ec)) return aside;
    }
}

void SettingsStore::putAsideDamaged(const std::string& why) {
    const fs::path aside = freeAsideName();
    std::error_code ec;
    fs::rename(file_, aside, ec);
    if (ec) {
        log().warn("settings: {} is damaged ({}) and cannot be moved aside ({}); playing on from defaults",
                   file_.string(), why, ec.message());
        return;
    }
    putAside_ = aside;
    log().warn("settings: {} is damaged ({}); kept as {}, playing on from defaults", file_.string(), why,
               aside.string());
}

bool SettingsStore::save(std::string& error) const {
    // A std::map walks its keys in order, so the file is the same for the
    // same values whatever order they were set in.
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, v] : values_) j[key] = v;
    const std::string text = j.dump(2) + "\n";

    const fs::path tmp = tempFileOf(file_);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = lastError("open");
        return false;
    }
    bool ok = writeAll(fd, text);
    if (!ok) error = lastError("write");
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = lastError("fsync");
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = lastError("close");
    }
    if (ok && ::rename(tmp.c_str(), file_.c_str()) != 0) {
        ok = false;
        error = lastError("rename");
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename lives in the folder: sync it too, or a power cut could
    // bring back the old file.
    int dir = ::open(folderOf(file_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace throng
