/*
 * Turns the scene and level arguments into one path, looking on disk first and in the assets
 * folder second, and drops the core scene's own file.
 */
#include "app/LevelFile.h"

#include <cctype>
#include <system_error>

#include "platform/scene/SceneLoader.h"

namespace app {

namespace fs = std::filesystem;

bool isBuildIndex(const std::string& arg) {
    bool digits = !arg.empty();
    // The cast is needed: isdigit is undefined for a negative char.
    for (char c : arg) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    return digits;
}

fs::path levelFileOf(const std::string& scene, const std::string& level, const throng::Assets& assets) {
    const std::string& arg = level.empty() ? scene : level;
    if (arg.empty() || (level.empty() && isBuildIndex(scene))) return {};
    std::error_code ec;
    const fs::path file = fs::is_regular_file(arg, ec) ? fs::path(arg) : assets.resolve(arg);
    try {
        const fs::path core = assets.resolve(throng::BuildList::load(assets).fileOf(0));
        // Compares the files themselves, so another spelling or a link is caught too; an error
        // counts as different.
        if (fs::equivalent(file, core, ec)) return {};
    } catch (const throng::SceneLoadError&) {
        // No build list: there is no core scene for the file to be.
    }
    return file;
}

}  // namespace app
