/*
 * Sets up one run of the game: open() reads the trace, finds the level file, picks the data
 * folder, opens the window, then builds the session and wires up its facilities and input. The
 * scene itself waits for start(), which uses the scene and verb that open() stored; after that
 * runFrame() advances the world with the input source chosen in setUpInput(). A failure that
 * open() handles is told on the error stream and gives null. DataFolder decides once, when made,
 * whether it can be written, and the log, settings and analytics of an opened session follow that
 * answer.
 */
#include "app/Session.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <system_error>

#include "app/DemoSteering.h"
#include "app/LevelFile.h"
#include "game/GameComponents.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/Audio.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/haptics/Haptics.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiSystem.h"

#ifndef THRONG_SOURCE_ASSETS
// A relative path, so this fallback depends on the directory the program is started from.
#define THRONG_SOURCE_ASSETS "assets"
#endif

namespace app {

namespace fs = std::filesystem;

fs::path defaultAssetsFolder() {
    // An empty variable counts as unset, so it cannot turn the assets root into an empty path.
    if (const char* env = std::getenv("THRONG_ASSETS"); env && *env) return env;
    return THRONG_SOURCE_ASSETS;
}

namespace {
// Why nothing can be saved in `folder` (made if missing), or empty when a
// file can be made there. Asked of the folder itself, not its mode bits,
// which do not bind every user.
std::string folderProblem(const fs::path& folder) {
    if (folder.empty()) return "no folder";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return ec.message();
    // mkstemp replaces the six X's in place with a name no file has, so the probe cannot overwrite
    // anything in the folder.
    std::string probe = (folder / ".throng-write-test-XXXXXX").string();
    const int fd = mkstemp(probe.data());
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

// The component types are known before any scene is read.
throng::SceneLoader& installScenes(throng::World& world, const throng::Assets& assets) {
    registerAllComponents();
    return throng::SceneManager::install(world, assets).loader();
}

void tellProblems(std::ostream& err, const std::string& verb, const char* what, const throng::SceneLoadError& e) {
    err << verb << ": " << what << " cannot be played:\n";
    for (const auto& p : e.problems) err << "  " << p << "\n";
}

// The options' window, or a NullWindow on their screen; null, told on
// `err`, when the window cannot open.
std::unique_ptr<throng::Window> windowFor(const SessionOptions& o, std::ostream& err) {
    if (!o.openWindow) return std::make_unique<throng::NullWindow>(o.screenWidth, o.screenHeight);
    std::string error;
    std::unique_ptr<throng::Window> window = o.openWindow(error);
    if (!window) err << o.verb << ": " << error << "\n";
    return window;
}

// The trace's events and then the player's, in each frame.
class BothInputs final : public throng::InputSource {
public:
    // Holds references only, so both sources must outlive this object; the session keeps the
    // script and the window for it.
    BothInputs(throng::InputSource& first, throng::InputSource& second) : first_(first), second_(second) {}
    void poll(double frameTime, throng::InputEvents& out) override {
        first_.poll(frameTime, out);
        second_.poll(frameTime, out);
    }

private:
    throng::InputSource& first_;
    throng::InputSource& second_;
};
}  // namespace

// A bare session: it has no data folder, so data() asserts, and no script, so frameDelta() returns
// the step it is given.
Session::Session(const fs::path& assetsRoot)
    : Session(nullptr, std::make_unique<throng::NullWindow>(1080, 1920), assetsRoot) {}

// The loader is built from world and assets, so the class must declare both before it: members are
// initialised in declaration order, whatever the order written here.
Session::Session(std::unique_ptr<DataFolder> data, std::unique_ptr<throng::Window> window, const fs::path& assetsRoot)
    : data_(std::move(data)), window_(std::move(window)), assets(assetsRoot), loader(installScenes(world, assets)) {}

Session::~Session() = default;

std::unique_ptr<Session> Session::open(const SessionOptions& o, std::ostream& err) {
    const bool scripted = !o.input.empty();
    // A trace normally takes the play out of the player's hands; with inputOverPlayer it stays by
    // hand and keeps the player's folder and pointer. Demo steering is never by hand, with or
    // without a trace.
    const bool byHand = (!scripted || o.inputOverPlayer) && o.steering == SessionOptions::Steering::Player;
    std::vector<throng::TraceEvent> trace;
    if (scripted) {
        // Read before the data folder and the window are made, so a bad trace leaves neither
        // behind.
        try {
            trace = throng::readTraceFile(o.input);
        } catch (const throng::TraceError& e) {
            err << o.verb << ": " << e.what() << "\n";
            return nullptr;
        }
    }
    const fs::path assetsRoot = o.assets.empty() ? defaultAssetsFolder() : fs::path(o.assets);
    fs::path levelFile;
    const auto findLevel = [&](const throng::Assets& assets) {
        try {
            levelFile = levelFileOf(o.scene, o.level, assets);
            return true;
        } catch (const throng::AssetError& e) {
            err << o.verb << ": --level: " << e.what() << "\n";
            return false;
        }
    };
    // The choice of folder below depends on whether there is a level file, so this search comes
    // first when asked for. It uses an Assets of its own because the session's does not exist yet.
    if (o.levelBeforeData && !findLevel(throng::Assets(assetsRoot))) return nullptr;

    // A level file is a level being made: the player's folder and progress
    // are left alone.
    std::string dataDir = o.dataDir;
    // If the name is still empty after this, as for a demo, a level file or when
    // playerDataFolder() finds no place, DataFolder makes a temporary folder.
    if (dataDir.empty() && byHand && levelFile.empty()) dataDir = playerDataFolder().string();
    auto data = std::make_unique<DataFolder>(dataDir);
    // The player's folder keeps this play's log and the one before.
    data->openLog(byHand && levelFile.empty());
    if (o.verbose)
        throng::verboseConsole();
    else
        throng::quietConsole();

    std::unique_ptr<throng::Window> window = windowFor(o, err);
    if (!window) return nullptr;
    std::unique_ptr<Session> s(new Session(std::move(data), std::move(window), assetsRoot));
    throng::World& world = s->world;
    world.calls().keep(o.keepCalls);
    if (o.checkNames && !o.checkNames(err)) return nullptr;
    if (!o.levelBeforeData && !findLevel(s->assets)) return nullptr;
    if (!levelFile.empty()) {
        // A level file named apart from the scene is checked before the run,
        // as the scene is when it loads.
        if (!o.level.empty()) {
            try {
                s->loader.checkPath(levelFile);
            } catch (const throng::SceneLoadError& e) {
                tellProblems(err, o.verb, "the level file", e);
                return nullptr;
            }
        }
        throng::SceneManager::find(world)->playLevelFile(levelFile);
    }
    // setUpInput() reads levelFile_ to choose the demo, so it is stored before that call; the verb
    // and the scene are kept for start().
    s->levelFile_ = levelFile;
    s->verb_ = o.verb;
    s->scene_ = o.scene;
    // The saved progress is the player's: a level file played on its own
    // leaves it alone.
    s->openFacilities(*s->data_, byHand ? "" : "dummy", levelFile.empty());
    s->window_->show(world);
    s->setUpInput(o, std::move(trace), byHand);
    // Seeded before start() loads the scene, so random draws made during the load follow the seed
    // too.
    world.random().seed(o.seed);
    return s;
}

void Session::setUpInput(const SessionOptions& o, std::vector<throng::TraceEvent> trace, bool byHand) {
    const throng::Vec2 screen(static_cast<float>(window_->width()), static_cast<float>(window_->height()));
    world.input().setScreenSize(screen);
    // The demo stands ready for any play not steered by a trace, as it
    // always has, though the player's pointer steers a play by hand.
    if (o.input.empty() && o.steering != SessionOptions::Steering::None) {
        // The trace is empty here, so nothing read from a file is lost. Steering::None does not
        // reach this block, and its script is left with no events.
        DemoSteering demo = demoSteering(assets, o.scene == "0" && levelFile_.empty(), screen.x);
        trace = std::move(demo.events);
        recordedDemo_ = demo.recorded;
    }
    script_ = std::make_unique<throng::ScriptedInput>(std::move(trace));
    script_->setClickResolver(throng::UiSystem::clickResolver(world));
    // Recording wraps the live input, so what is written is what was played.
    if (byHand && !o.input.empty()) merged_ = std::make_unique<BothInputs>(*script_, window_->pointerInput());
    // Three cases: trace and pointer together, the pointer alone, or the script alone. The world
    // is handed a bare pointer below, so each source is a member of the session or belongs to its
    // window, not a local.
    throng::InputSource& live = merged_  ? *merged_
                                : byHand ? window_->pointerInput()
                                         : static_cast<throng::InputSource&>(*script_);
    if (o.record) recorder_ = std::make_unique<throng::InputRecorder>(live);
    world.setInputSource(recorder_ ? static_cast<throng::InputSource*>(recorder_.get()) : &live);
}

bool Session::start(std::ostream& err) { return loadOrReport(scene_, verb_.c_str(), err); }

const DataFolder& Session::data() const {
    THRONG_ASSERT(data_, "Session::data: a bare session has no data folder");
    return *data_;
}

double Session::frameDelta(double current) { return script_ ? script_->frameDelta(world.time(), current) : current; }

// No script counts as over, so a caller waiting for the trace's end goes straight to the clock's
// steps.
bool Session::traceIsOver() const { return !script_ || script_->played(); }

void Session::runFrame(double dt) {
    // Not recording, the recorder is left out: by hand every frame's delta
    // differs, and it would note each one.
    if (recorder_) recorder_->frameBegins(world.time(), dt);
    // The recorder is given the world's time before this call moves it on.
    world.runFrame(dt);
}

bool Session::writeRecord(const std::string& path, std::string& error) const {
    if (!recorder_) {
        error = "the input was not recorded";
        return false;
    }
    return recorder_->write(path, error);
}

// A plain path says nothing about whether it can be written, so it is probed here; the DataFolder
// overload reuses the answer found when the folder was made.
void Session::openFacilities(const fs::path& dataDir, const std::string& audioDriver, bool savedProgress) {
    openFacilitiesIn(dataDir, folderProblem(dataDir).empty(), audioDriver, savedProgress);
}

void Session::openFacilities(const DataFolder& data, const std::string& audioDriver, bool savedProgress) {
    openFacilitiesIn(data.path(), data.writable(), audioDriver, savedProgress);
}

void Session::openFacilitiesIn(const fs::path& dataDir, bool writable, const std::string& audioDriver,
                               bool savedProgress) {
    auto& store = throng::SettingsStore::of(world);
    // With savedProgress, a writable folder opens the settings for writing and a named but
    // unwritable one opens them read-only. With no folder, or without savedProgress, the store is
    // not opened here. Analytics asks only for a writable folder, so a level file's run still
    // opens its analytics file.
    if (writable && savedProgress)
        store.open(dataDir / "settings.json");
    else if (!dataDir.empty() && savedProgress)
        store.openReadOnly(dataDir / "settings.json");
    if (writable) throng::Analytics::of(world).open(dataDir / "analytics.jsonl");
    throng::Audio::of(world).open(assets, audioDriver);
    throng::Haptics::of(world);
    throng::UiSystem::of(world);
}

bool Session::loadOrReport(const std::string& arg, const char* verb, std::ostream& err) {
    // Only a scene load error becomes a message and false; other exceptions pass through to the
    // caller.
    try {
        load(arg);
        return true;
    } catch (const throng::SceneLoadError& e) {
        tellProblems(err, verb, "the scene", e);
        return false;
    }
}

throng::Scene& Session::load(const std::string& arg) {
    if (isBuildIndex(arg)) {
        int index = 0;
        const char* end = arg.data() + arg.size();
        // from_chars reports overflow instead of wrapping: "3" gives 3, while "99999999999" does
        // not fit a 32-bit int and leaves index at 0, so without the check below it would load
        // build index 0.
        const auto [stop, ec] = std::from_chars(arg.data(), end, index);
        // Digits past an int's range name no scene, as any index past the
        // list's end does.
        if (ec != std::errc() || stop != end)
            throw throng::SceneLoadError({"scenes/build.json: there is no scene at build index " + arg +
                                          " (the list holds " +
                                          std::to_string(throng::BuildList::load(assets).count()) + ")"});
        return loader.loadBuildIndex(index);
    }
    std::error_code ec;
    // A file on disk wins over a name in the assets folder, the same order as in levelFileOf().
    if (fs::is_regular_file(arg, ec)) return loader.loadReplacingPath(arg);
    return loader.loadReplacing(arg);
}

fs::path playerDataFolder() {
    // A relative XDG_DATA_HOME is passed over for HOME, since it would put the saves under
    // whatever directory the program starts in. The empty path returned when neither serves sends
    // open() to a temporary folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "throng";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "throng";
    return {};
}

DataFolder::DataFolder(const std::string& given) {
    std::string problem;
    if (!given.empty()) {
        path_ = given;
        problem = folderProblem(path_);
    } else {
        std::error_code ec;
        // On failure temp is empty, so ec is tested before mkdtemp gets to make anything from the
        // template.
        const fs::path temp = fs::temp_directory_path(ec);
        std::string tmpl = (temp / "throng-run-XXXXXX").string();
        if (ec) {
            problem = "no temporary folder: " + ec.message();
        } else if (!mkdtemp(tmpl.data())) {
            problem = std::string("cannot make one under ") + temp.string() + ": " + std::strerror(errno);
        } else {
            // mkdtemp has filled in the X's by now, so this is the real name. owned_ is set only
            // here, which keeps the destructor from deleting a folder the caller named.
            path_ = tmpl;
            owned_ = true;
        }
    }
    writable_ = problem.empty();
    if (!writable_)
        throng::log().warn(
            "{} cannot be written ({}): progress will not be kept after this run, and the log goes to "
            "stderr only",
            given.empty() ? std::string("the run's data folder") : "the data folder " + given, problem);
}

void DataFolder::openLog(bool keepPrevious) const {
    if (!writable_) return;
    const fs::path file = path_ / "throng.log";
    if (keepPrevious) {
        std::error_code ec;
        // Replaces the older copy. On a first run there is no log to move, and ignoring the error
        // lets the new log open all the same.
        fs::rename(file, path_ / "throng.prev.log", ec);
    }
    std::string error;
    if (!throng::logToFile(file.string(), &error))
        throng::log().warn("the log file {} cannot be opened ({}); the log goes to stderr only", file.string(), error);
}

DataFolder::~DataFolder() {
    if (!owned_) return;
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of a destructor, which would
    // end the program; the folder is then left behind.
    fs::remove_all(path_, ec);
}

}  // namespace app
