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
};

// Until the game window exists: plays a level (level 1 by default) headless
// with a built-in drag and tells what happened.
int runPlay(const PlayOptions& o, std::ostream& out, std::ostream& err);

}  // namespace app
