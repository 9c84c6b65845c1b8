#pragma once
// A running game: the world, its assets and scene loader, and the data
// folder. Shared by the `throng` verbs.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"

namespace app {

// The assets folder: --assets, else $THRONG_ASSETS, else the checkout's.
std::filesystem::path defaultAssetsFolder();

class DataFolder;

struct Session {
    explicit Session(const std::filesystem::path& assetsRoot);
    throng::World world;
    throng::Assets assets;
    // The world's own loader (its scene management), which game code loads through too.
    throng::SceneLoader& loader;

    // Opens the run's data folder for the facilities that keep files there
    // (saved settings, analytics), the audio device (`audioDriver`, "dummy"
    // headless) and the interface's hit test. Without `savedProgress` the
    // settings store stays in memory: nothing saved is read or written. A
    // folder that cannot be written (see DataFolder) keeps the saved
    // settings in memory, read from its file if that can be read, and the
    // analytics in the log only.
    void openFacilities(const std::filesystem::path& dataDir, const std::string& audioDriver = "dummy",
                        bool savedProgress = true);
    // The same for a run's DataFolder, which has already found out whether
    // it can be written.
    void openFacilities(const DataFolder& data, const std::string& audioDriver, bool savedProgress = true);

    // A build index ("1"), a file inside the assets folder
    // ("scenes/level1.json") or any scene file on disk. Throws
    // throng::SceneLoadError.
    throng::Scene& load(const std::string& sceneArg);
    // The same, telling `err` what is wrong with the scene as `verb` ("throng
    // play") when it cannot be played; false then.
    bool loadOrReport(const std::string& sceneArg, const char* verb, std::ostream& err);

private:
    void openFacilitiesIn(const std::filesystem::path& dataDir, bool writable, const std::string& audioDriver,
                          bool savedProgress);
};

// The player's own data folder, where progress is kept between plays:
// $XDG_DATA_HOME/throng, else ~/.local/share/throng; empty when neither
// variable is set.
std::filesystem::path playerDataFolder();

// A data folder of the run's own: made fresh under the system's temporary
// folder and removed when the run ends, unless the caller gave one.
//
// One that cannot be made or written (read-only, a path through a file, no
// temporary folder) does not stop the game: one warning says that progress
// will not be kept and that the log goes to stderr only, and the run plays
// on with its progress in memory.
class DataFolder {
public:
    explicit DataFolder(const std::string& given);
    ~DataFolder();
    // Empty when no folder could be made.
    const std::filesystem::path& path() const { return path_; }
    bool writable() const { return writable_; }
    // Adds the folder's throng.log to the log, when the folder can be
    // written; `keepPrevious` keeps the log there before as throng.prev.log.
    // A log file that cannot be opened is warned about, and the log goes to
    // stderr only.
    void openLog(bool keepPrevious = false) const;

private:
    std::filesystem::path path_;
    bool owned_ = false;
    bool writable_ = false;
};

}  // namespace app
