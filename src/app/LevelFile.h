#pragma once
// The level file a run plays as its current level, for level designers:
// `--level FILE`, or a scene file named as the scene to start from. The
// scene management then loads that file wherever the game loads a level
// (SceneManager::playLevelFile), so the file plays through the core scene,
// a restart after a win or a loss plays it again, and the player's saved
// progress is neither read nor written.

#include <filesystem>
#include <string>

#include "platform/scene/Assets.h"

namespace app {

// `level` when given, else `scene` when it names a file; never a build
// index, nor the core scene's own file (which is no level). A name that is
// not a file on disk is looked up in the assets folder (throws
// throng::AssetError when it leads out of it). Empty: the build list's
// levels play.
std::filesystem::path levelFileOf(const std::string& scene, const std::string& level, const throng::Assets& assets);

// Whether `arg` is a build index ("0", "3") rather than a file.
bool isBuildIndex(const std::string& arg);

}  // namespace app
