#pragma once
// The persistent settings store: named integers that outlive the app (the
// player's progress). One JSON object in one file, keys in sorted order.
//
// - Reads come from memory. The writes of one frame reach the file together,
//   at the end of that frame, in one atomic write: the whole object is
//   written to a temporary file in the same folder, flushed to the disk,
//   renamed over the old file and the folder synced. A crash at any moment
//   leaves either the old file or the new one, whole, so values written in
//   the same frame (a first run's nine keys) are saved all or none. Writes
//   made outside a frame wait for the next frame's end, or for flush().
// - A file that cannot be read as an object (bad JSON, nested deeper than
//   kJsonDepthLimit, another shape) is renamed aside as "<file>.damaged-<n>",
//   a warning names it, and play goes on from an empty store, so every read
//   gives its default.
// - An object with some values that are not 32-bit integers keeps every key
//   that is: the file is copied aside as "<file>.damaged-<n>" and replaced at
//   once by the good keys alone; one warning names the file and each bad key,
//   and the bad keys read as their defaults.
// - A write the disk refuses is warned about once (and again only after a
//   write has got through); the values stay in memory for the rest of the
//   run, and the next frame with a write tries again.
// - Before open() the store lives in memory only (tests of game components
//   need no file). openReadOnly() reads a file but never writes it: for a
//   data folder that cannot be written.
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
    // Saves what is still unsaved.
    ~SettingsStore() override;

    // Loads the file (a missing file is an empty store) and writes every
    // later change to it. Values set before are dropped. Makes the folder.
    void open(const std::filesystem::path& file);
    // Loads the file, if it can be read, and keeps every later change in
    // memory only. Touches nothing on the disk, not even a damaged file.
    void openReadOnly(const std::filesystem::path& file);
    const std::filesystem::path& file() const { return file_; }
    // What a message about the saved values names: the file, or "the
    // settings in memory".
    std::string source() const;

    // 0 when the key is missing.
    int getInt(const std::string& key) const { return getInt(key, 0); }
    int getInt(const std::string& key, int fallback) const;
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    // Saved at the end of the frame (see above).
    void setInt(const std::string& key, int value);
    // Writes what is unsaved now, instead of at the end of the frame.
    void flush();
    void endOfFrame() override { flush(); }

    // Where the last damaged file was put (or copied) aside, or empty.
    const std::filesystem::path& putAside() const { return putAside_; }

private:
    void load(bool mayPutAside);
    void putAsideDamaged(const std::string& why);
    void keepGoodKeys(const std::string& bad, bool mayPutAside);
    std::filesystem::path freeAsideName() const;
    bool save(std::string& error) const;

    World& world_;
    std::filesystem::path file_;
    std::filesystem::path putAside_;
    std::map<std::string, int> values_;
    bool saving_ = false;   // open() on a file, not openReadOnly()
    bool unsaved_ = false;  // a write since the last save
    bool refused_ = false;  // the last save failed (and was warned about)
};

}  // namespace throng
