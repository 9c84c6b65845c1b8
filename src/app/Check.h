#pragma once
// `throng check`: the level checker. Plays a level headless, the way the
// game plays it (the core scene, then the level file as the current level,
// as `simulate --level` does), with fixed strategies, and tells for each
// whether it won, the crowd at the ending line, the multiplier reached and
// the diamonds collected:
//
//   none         the tap that starts the run, and no steering after it;
//   greedy       into the better gate of each pair and around each trap,
//                read from the level's own objects;
//   search       the best by reward of a few hundred seeded drag plans;
//   first-timer  twenty seeded runs of a player who has never seen the
//                level: thumb strokes toward the gate or past the saw just
//                ahead, late, misjudged and now and then into the wrong gate.
//
// A level's difficulty is the share of first-timer runs won and their mean
// multiplier. Every run is seeded, so two checks of one level agree in all
// but the times; the runs play on threads, one world each, and the player's
// saved progress is never read or written (a level file keeps it in memory).

#include <CLI/CLI.hpp>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

struct CheckOptions {
    std::string level = "all";  // a build index or level number, a level file, or "all"
    bool json = false;
    int plans = 300;       // search plans per level
    int firstTimers = 20;  // first-timer runs per level
    int threads = 0;       // 0: one per core
    std::string assets;    // empty: the default assets folder
};

// What one run ended with.
struct RunResult {
    bool won = false;
    bool ended = false;   // false: still running when the time ran out
    int crowdAtLine = 0;  // 0 when the crowd never reached the ending line
    int multiplier = 1;
    int diamonds = 0;
    double seconds = 0;  // how long the run took to play, not game time
};

// Of the search: won first, then what the reward screen pays (diamonds
// times the multiplier), then the multiplier and the crowd at the line.
bool betterReward(const RunResult& a, const RunResult& b);

// Exit status: 0 every level checked has a strategy that wins it, 1 some
// level has none, 2 bad arguments or a level that cannot be played (the
// message on `err`).
int runCheck(const CheckOptions& o, std::ostream& out, std::ostream& err);

// The verb on the command line: registers itself with `cli`, and runs when
// chosen.
class CheckCommand {
public:
    explicit CheckCommand(CLI::App& cli);
    // The parser writes the options into this object.
    CheckCommand(const CheckCommand&) = delete;
    CheckCommand& operator=(const CheckCommand&) = delete;
    bool chosen() const { return cmd_->parsed(); }
    int run(const std::string& assets, std::ostream& out, std::ostream& err) const;

private:
    CLI::App* cmd_ = nullptr;
    CheckOptions options_;
};

}  // namespace app
