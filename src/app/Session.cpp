#include "app/Session.h"

#include <cctype>
#include <ostream>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

#include "game/GameComponents.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/Audio.h"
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
// The component types are known before any scene is read.
throng::SceneLoader& installScenes(throng::World& world, const throng::Assets& assets) {
    registerAllComponents();
    return throng::SceneManager::install(world, assets).loader();
}
}  // namespace

Session::Session(const fs::path& assetsRoot) : assets(assetsRoot), loader(installScenes(world, assets)) {}

void Session::openFacilities(const fs::path& dataDir, const std::string& audioDriver, bool savedProgress) {
    if (savedProgress) throng::SettingsStore::of(world).open(dataDir / "settings.json");
    else throng::SettingsStore::of(world);
    throng::Analytics::of(world).open(dataDir / "analytics.jsonl");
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
    bool digits = !arg.empty();
    for (char c : arg) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (digits) return loader.loadBuildIndex(std::stoi(arg));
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
    if (!given.empty()) {
        path_ = given;
        fs::create_directories(path_);
        return;
    }
    std::string tmpl = (fs::temp_directory_path() / "throng-run-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::system_error(errno, std::generic_category(), "cannot make a data folder");
    path_ = tmpl;
    owned_ = true;
}

DataFolder::~DataFolder() {
    if (!owned_) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace app
