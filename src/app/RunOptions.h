#pragma once
// What a run plays, and with what: the options the verbs share, and the
// session sets up (Session.h).

#include <string>

namespace app {

struct RunOptions {
    // A build index, a file inside the assets folder or any scene file; by
    // default the core scene, which loads the saved level.
    std::string scene = "0";
    // The file played as the current level (see LevelFile.h); a scene file
    // given as `scene` is that file when this is empty.
    std::string level;
    std::string assets;    // empty: the default assets folder
    std::string dataDir;   // empty: a fresh one, or for a play by hand the player's own
    std::string input;     // a trace that steers the run instead of the player or the demo
    bool verbose = false;  // every log line on stderr, not only warnings
};

}  // namespace app
