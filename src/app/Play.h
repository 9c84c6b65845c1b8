#pragma once
#include <iosfwd>
#include <string>

namespace app {

struct PlayOptions {
    std::string scene = "1";
    std::string assets;
    double seconds = 60;
    std::string record;  // write the play's input here as a trace
    std::string dump;    // write the state dump here after the last frame
    // The game window, opt-in: without it the play stays headless.
    bool window = false;
    int windowWidth = 540, windowHeight = 960;
    bool mouse = false;  // in the window, steer with the mouse, not the built-in drag
    std::string screenshot;  // a PNG of the frame at `screenshotAt`, then stop
    double screenshotAt = 0;
};

// Plays a level (level 1 by default) with a built-in drag and tells what
// happened: headless, or in the game window with `window`.
int runPlay(const PlayOptions& o, std::ostream& out, std::ostream& err);

}  // namespace app
