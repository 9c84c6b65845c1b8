#pragma once
// `throng track-sample`: the engine's track spline, sampled for tools. The
// level generator places gates, traps and diamonds along a track, and plans
// its steering traces along the follower's path, from these samples, so the
// tools and the game read one curve, computed one way.
//
// In: a JSON object, from a file or stdin,
//   {"controlPoints": [[x, y, z], ...], "closed": false, "count": N}
// with the control points as a TrackSpline's in a scene file. Out: one line,
//   {"points": [[x, y, z], ...]}
// the N points TrackSpline::samplePath(N) gives on an untransformed track:
// the ones CustomSplineFollower walks for N = the number of control points.

#include <CLI/CLI.hpp>
#include <iosfwd>
#include <string>

namespace app {

// The verb on the command line: registers itself with `cli`, and runs when
// chosen.
class TrackSampleCommand {
public:
    explicit TrackSampleCommand(CLI::App& cli);
    // The parser writes the file argument into this object.
    TrackSampleCommand(const TrackSampleCommand&) = delete;
    TrackSampleCommand& operator=(const TrackSampleCommand&) = delete;
    bool chosen() const { return cmd_->parsed(); }
    // Exit status: 0 done, 2 bad input (the message names the file and the
    // field, on `err`). `in` is read when the file is "-".
    int run(std::istream& in, std::ostream& out, std::ostream& err) const;

private:
    CLI::App* cmd_ = nullptr;
    std::string file_ = "-";
};

// The samples for a request's text; throws std::runtime_error whose message
// names `shownAs`, the field and what is wrong.
std::string trackSamples(const std::string& text, const std::string& shownAs);

}  // namespace app
