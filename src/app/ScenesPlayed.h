#pragma once
// The scenes a run played, in order, so that its summary names what was
// played rather than what was asked for: a level started on its own hands
// over to the core scene, which loads the level the saved progress (or a
// level file) names.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace app {

class ScenesPlayed {
public:
    // After each frame (and after the first load): notes the scenes loaded
    // since the last look, and returns them. A scene replaced before any
    // look was not played.
    std::vector<const throng::Scene*> look(const throng::World& world);
    // "scenes/level1.json, scenes/level2.json through the core scene":
    // the level scenes in the order played (a file played again in a row
    // counted, "my-level.json x2"), and whether the core scene was around
    // them.
    std::string summary() const;

private:
    struct Played {
        std::string file;
        bool core;
    };
    std::vector<Played> played_;
    std::vector<uint64_t> live_;  // serials of the scenes loaded at the last look
};

}  // namespace app
