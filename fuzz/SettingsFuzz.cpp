// Fuzz target: bytes as settings.json, opened by the settings store as a
// run opens it, its keys read, one written back, and the file read again.
//
// What the store promises, whatever the file held: nothing saved is lost
// (a file it cannot take whole is put aside byte for byte), and what it
// writes back reads back as the values it had in memory.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/World.h"
#include "platform/store/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using namespace throng;

struct Setup {
    fuzz::ProcessFolder folder;
    fs::path data = folder.path() / "data";
    fs::path file = data / "settings.json";
    Setup() { fuzz::quietLog(); }
};

// The keys the game reads and writes.
const char* const kKeys[] = {"start", "CURRENTLEVEL", "NEXTLEVEL", "DIAMONDS", "SCENEX",
                             "COLOR", "SOUND",        "VIBRATION", "BEST"};

std::map<std::string, int> valuesOf(const SettingsStore& store) {
    std::map<std::string, int> v;
    for (const char* k : kKeys)
        if (store.hasKey(k)) v[k] = store.getInt(k);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    // A damaged copy put aside by the input before must not decide this one's name.
    std::error_code ec;
    fs::remove_all(setup.data, ec);
    fs::create_directories(setup.data);
    fuzz::writeBytes(setup.file, data, size);
    const std::string original(reinterpret_cast<const char*>(data), size);

    std::map<std::string, int> written;
    {
        World world;
        SettingsStore& store = SettingsStore::of(world);
        store.open(setup.file);
        if (!store.putAside().empty() && fuzz::readBytes(store.putAside()) != original)
            fuzz::broken("the damaged settings were put aside, but not as they were");
        // A win's advance: read a counter, write it back one up (the store
        // stops counters at the top, as the game does).
        const int level = store.getInt("CURRENTLEVEL", 1);
        store.setInt("CURRENTLEVEL", level == INT32_MAX ? level : level + 1);
        store.flush();
        written = valuesOf(store);
    }
    World again;
    SettingsStore& reread = SettingsStore::of(again);
    reread.openReadOnly(setup.file);
    if (!reread.putAside().empty() || valuesOf(reread) != written)
        fuzz::broken("the settings written back do not read back as they were written");
    return 0;
}
