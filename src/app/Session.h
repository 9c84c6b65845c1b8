#pragma once
// A run of the game: the world, its assets and scene loader, and what a
// `throng` verb plays it with (its data folder, its window or none, its
// input). Session::open sets a run up, the same way for `simulate` and for
// `play` in the window or headless; a Session made from an assets folder
// alone is a bare world for tests and benchmarks.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/RunOptions.h"
#include "platform/core/World.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InputTrace.h"
#include "platform/render/Window.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"

namespace app {

// The assets folder: --assets, else $THRONG_ASSETS, else the checkout's.
std::filesystem::path defaultAssetsFolder();

class DataFolder;

struct SessionOptions : RunOptions {
    SessionOptions(const RunOptions& run, std::string verb) : RunOptions(run), verb(std::move(verb)) {}

    std::string verb;  // what the run's messages start with: "throng play"
    // What steers when no trace is given: nothing; the demo (DemoSteering.h);
    // or the player, with the window's pointer. A play by hand keeps the
    // player's progress and the log before this one in the player's own data
    // folder (unless a level file is played) and sounds on the real device.
    enum class Steering { None, Demo, Player };
    Steering steering = Steering::None;
    bool record = false;    // the input played is noted for writeRecord
    bool keepCalls = true;  // the facility calls are kept for reading, not only counted
    // With `input` and the player steering: the trace plays over a play by
    // hand (its data folder, sound and pointer), the pointer's events
    // joining the trace's (PlayOptions::inputOverPlayer).
    bool inputOverPlayer = false;
    uint32_t seed = 1;  // of the shared random generator
    // The screen of a run with no window.
    int screenWidth = 1080, screenHeight = 1920;
    // Opens the window the run is shown in; null (with the reason in
    // `error`) when it cannot. Without one the run is headless.
    std::function<std::unique_ptr<throng::Window>(std::string& error)> openWindow;
    // Where the level file is looked at: before the data folder opens (play:
    // it decides a play by hand's data folder, and no window opens for a
    // level that cannot play), or once the game's types are known, after
    // `checkNames` (simulate, which has always judged it there).
    bool levelBeforeData = false;
    // The verb's own checks of names that need the game's component types
    // (simulate's watches): told on `err`, false to stop the run.
    std::function<bool(std::ostream& err)> checkNames;
};

class Session {
    // Declared before the world, so they go after it: the data folder keeps
    // the log, and the window's GL context outlives the renderer the world
    // owns.
    std::unique_ptr<DataFolder> data_;
    std::unique_ptr<throng::Window> window_;
    std::unique_ptr<throng::ScriptedInput> script_;
    std::unique_ptr<throng::InputRecorder> recorder_;
    std::unique_ptr<throng::InputSource> merged_;

public:
    // In this order: the trace; the level file (see levelBeforeData); the
    // data folder, its log and what the console shows; the window; the
    // world; the level file checked and set to play; the facilities; the
    // screen and the input. Null when the run cannot be played, with the
    // reason told on `err` (exit 2). The scene loads with start().
    static std::unique_ptr<Session> open(const SessionOptions& options, std::ostream& err);

    // A bare world on `assetsRoot`: no data folder, no window, no input.
    explicit Session(const std::filesystem::path& assetsRoot);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    throng::World world;
    throng::Assets assets;
    // The world's own loader (its scene management), which game code loads through too.
    throng::SceneLoader& loader;

    // Of an opened session. Loads its scene, telling `err` what is wrong
    // with it when it cannot be played; false then.
    bool start(std::ostream& err);
    throng::Window& window() { return *window_; }
    const DataFolder& data() const;
    // Empty when the build list's levels play.
    const std::filesystem::path& levelFile() const { return levelFile_; }
    // Whether the demo's recorded session steers (DemoSteering.h).
    bool steeredByRecordedDemo() const { return recordedDemo_; }
    // The delta of the frame that begins now, by the trace's frame steps;
    // `current` where it has none.
    double frameDelta(double current);
    // Whether the trace has handed out all its events (true with none).
    bool traceIsOver() const;
    // One frame of `dt`, noted by the recorder when the input is recorded.
    void runFrame(double dt);
    // The input played, as a trace; false with the reason in `error`.
    bool writeRecord(const std::string& path, std::string& error) const;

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
    Session(std::unique_ptr<DataFolder> data, std::unique_ptr<throng::Window> window,
            const std::filesystem::path& assetsRoot);
    void openFacilitiesIn(const std::filesystem::path& dataDir, bool writable, const std::string& audioDriver,
                          bool savedProgress);
    // The screen and the input: the trace, the demo or the window's pointer.
    void setUpInput(const SessionOptions& o, std::vector<throng::TraceEvent> trace, bool byHand);

    std::string verb_, scene_;
    std::filesystem::path levelFile_;
    bool recordedDemo_ = false;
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
