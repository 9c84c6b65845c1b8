#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/RunOptions.h"
#include "platform/render/Window.h"

namespace app {

class Session;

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
    // The host calls each frame when it is due (a browser's animation
    // frames), so the play never sleeps: a frame played by hand stands for
    // the real time since the one before, up to FramePacer::kLongestFrame.
    bool hostPaced = false;
    // With `input`: the trace plays over a play by hand, which keeps the
    // player's data folder, sound and pointer (the pointer's events join
    // the trace's), and the frames take the trace's steps until its last
    // event, then the clock's. The web page's replay of a recorded session.
    bool inputOverPlayer = false;
};

// A play set up and ready for its frames: runPlay runs them in a loop, a
// browser page one in each animation frame.
class PlayRun {
public:
    // Null, with the exit code in `exitCode`, when the play cannot start
    // (told on `err`).
    static std::unique_ptr<PlayRun> start(const PlayOptions& o, std::ostream& out, std::ostream& err, int& exitCode);
    ~PlayRun();
    PlayRun(const PlayRun&) = delete;
    PlayRun& operator=(const PlayRun&) = delete;

    // One turn of the loop: a frame, or a wait while nothing is shown;
    // false once the play is over (then call finish()).
    bool step();
    // After the last step: the dump, the record and the level's figures;
    // the exit code.
    int finish();
    // The play's session: its world, window and data folder.
    Session& session();

private:
    struct State;
    explicit PlayRun(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

// Plays the game: in the window with the mouse or a finger by default;
// headless (with the built-in drag, or a trace) with `headless`.
int runPlay(const PlayOptions& o, std::ostream& out, std::ostream& err);

}  // namespace app
