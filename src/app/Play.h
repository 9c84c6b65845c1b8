#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Screenshot {
    std::string file;
    double at = 0;  // game time, seconds
};

struct PlayOptions {
    std::string scene = "0";  // the core scene, which loads the saved level
    // The file played as the current level (see LevelFile.h); a scene file
    // given as `scene` is that file when this is empty.
    std::string level;
    bool verbose = false;  // every log line on stderr, not only warnings
    std::string assets;
    // Stop after this much game time; by default a watched play goes on
    // until the window is closed, any other for 60 s.
    std::optional<double> seconds;
    std::string record;   // write the play's input here as a trace
    std::string dump;     // write the state dump here after the last frame
    std::string input;    // drive the play with this trace instead of the player
    std::string dataDir;  // default: the player's own for a played game, a fresh one otherwise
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
