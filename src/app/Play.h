#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/RunOptions.h"

namespace app {

struct Screenshot {
    std::string file;
    double at = 0;  // game time, seconds
};

struct PlayOptions : RunOptions {
    // Stop after this much game time; by default a watched play goes on
    // until the window is closed, any other for 60 s.
    std::optional<double> seconds;
    std::string record;  // write the play's input here as a trace
    std::string dump;    // write the state dump here after the last frame
    bool headless = false;
    bool demo = false;  // the demo's steering instead of the player
    bool fullscreen = false;
    int windowWidth = 540, windowHeight = 960;
    std::vector<Screenshot> screenshots;  // PNGs at game times; the play stops after the last
};

// Plays the game: in the window with the mouse or a finger by default;
// headless (with the built-in drag, or a trace) with `headless`.
int runPlay(const PlayOptions& o, std::ostream& out, std::ostream& err);

}  // namespace app
