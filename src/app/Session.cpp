#include "app/Session.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <system_error>

#include "app/LevelFile.h"
#include "game/GameComponents.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/haptics/Haptics.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiSystem.h"

#ifndef THRONG_SOURCE_ASSETS
#define THRONG_SOURCE_ASSETS "assets"
#endif

namespace app {

namespace fs = std::filesystem;

fs::path defaultAssetsFolder() {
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
}  // namespace

Session::Session(const fs::path& assetsRoot) : assets(assetsRoot), loader(installScenes(world, assets)) {}

void Session::openFacilities(const fs::path& dataDir, const std::string& audioDriver, bool savedProgress) {
    openFacilitiesIn(dataDir, folderProblem(dataDir).empty(), audioDriver, savedProgress);
}

void Session::openFacilities(const DataFolder& data, const std::string& audioDriver, bool savedProgress) {
    openFacilitiesIn(data.path(), data.writable(), audioDriver, savedProgress);
}

void Session::openFacilitiesIn(const fs::path& dataDir, bool writable, const std::string& audioDriver,
                               bool savedProgress) {
    auto& store = throng::SettingsStore::of(world);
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
    try {
        load(arg);
        return true;
    } catch (const throng::SceneLoadError& e) {
        err << verb << ": the scene cannot be played:\n";
        for (const auto& p : e.problems) err << "  " << p << "\n";
        return false;
    }
}

throng::Scene& Session::load(const std::string& arg) {
    if (isBuildIndex(arg)) {
        int index = 0;
        const char* end = arg.data() + arg.size();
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
    if (fs::is_regular_file(arg, ec)) return loader.loadReplacingPath(arg);
    return loader.loadReplacing(arg);
}

fs::path playerDataFolder() {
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
        const fs::path temp = fs::temp_directory_path(ec);
        std::string tmpl = (temp / "throng-run-XXXXXX").string();
        if (ec) {
            problem = "no temporary folder: " + ec.message();
        } else if (!mkdtemp(tmpl.data())) {
            problem = std::string("cannot make one under ") + temp.string() + ": " + std::strerror(errno);
        } else {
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
        fs::rename(file, path_ / "throng.prev.log", ec);
    }
    std::string error;
    if (!throng::logToFile(file.string(), &error))
        throng::log().warn("the log file {} cannot be opened ({}); the log goes to stderr only", file.string(), error);
}

DataFolder::~DataFolder() {
    if (!owned_) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace app
