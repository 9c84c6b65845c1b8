#pragma once
// The persistent settings store: named integers that outlive the app (the
// player's progress). One JSON object in one file, keys in sorted order.
//
// - Reads come from memory; every write goes to the file at once, atomically:
//   the whole object is written to a temporary file in the same folder,
//   flushed to the disk, renamed over the old file and the folder synced. A
//   crash at any moment leaves either the old file or the new one, whole.
// - A file that cannot be read as an object of integers (bad JSON, another
//   shape, a value that is not a 32-bit integer) is renamed aside as
//   "<file>.damaged-<n>", a warning names it, and play goes on from an empty
//   store, so every read gives its default.
// - A write the disk refuses is logged; the value stays in memory for the
//   rest of the run.
// - Before open() the store lives in memory only (tests of game components
//   need no file).
// - Writes are recorded as ("store", "setInt", none, [key, value]); reads
//   are not.

#include <filesystem>
#include <map>
#include <string>

#include "platform/core/World.h"

namespace throng {

class SettingsStore final : public FrameSystem {
public:
    // The world's store, made on first use.
    static SettingsStore& of(World& w);

    explicit SettingsStore(World& w);

    // Loads the file (a missing file is an empty store) and writes every
    // later change to it. Values set before are dropped. Makes the folder.
    void open(const std::filesystem::path& file);
    const std::filesystem::path& file() const { return file_; }

    // 0 when the key is missing.
    int getInt(const std::string& key) const { return getInt(key, 0); }
    int getInt(const std::string& key, int fallback) const;
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    void setInt(const std::string& key, int value);

    // Where the last damaged file was put aside, or empty.
    const std::filesystem::path& putAside() const { return putAside_; }

private:
    void load();
    void putAsideDamaged(const std::string& why);
    bool save(std::string& error) const;

    World& world_;
    std::filesystem::path file_;
    std::filesystem::path putAside_;
    std::map<std::string, int> values_;
};

}  // namespace throng
