#include "app/ScenesPlayed.h"

#include <algorithm>

namespace app {

std::vector<const throng::Scene*> ScenesPlayed::look(const throng::World& world) {
    const auto& now = world.scenes();
    std::vector<const throng::Scene*> fresh;
    // Scenes are told apart by serial, not address: an unloaded scene's
    // record is freed, and another may come at its address. Only scenes that
    // were not live at the last look are new.
    // Scenes of no file (where the survivors of loads are kept, or made in
    // code) were never played as such.
    for (const throng::Scene* s : now)
        if (!s->file.empty() && std::find(live_.begin(), live_.end(), s->serial) == live_.end()) {
            played_.push_back({s->file, s->buildIndex == 0});
            fresh.push_back(s);
        }
    live_.clear();
    for (const throng::Scene* s : now) live_.push_back(s->serial);
    return fresh;
}

std::string ScenesPlayed::summary() const {
    std::string text;
    bool core = false;
    std::string coreFile;
    for (std::size_t i = 0; i < played_.size();) {
        if (played_[i].core) {
            core = true;
            coreFile = played_[i].file;
            ++i;
            continue;
        }
        // The same level again in a row, with only the core scene between.
        std::size_t times = 1, j = i + 1;
        for (; j < played_.size(); ++j) {
            if (played_[j].core) continue;
            if (played_[j].file != played_[i].file) break;
            ++times;
        }
        text += (text.empty() ? "" : ", ") + played_[i].file + (times > 1 ? " x" + std::to_string(times) : "");
        for (std::size_t k = i + 1; k < j; ++k) core = core || played_[k].core;
        i = j;
    }
    if (text.empty()) return core ? coreFile + " alone" : "nothing";
    return core ? text + " through the core scene" : text;
}

}  // namespace app
