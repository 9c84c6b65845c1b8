/*
 * Answers a JSON request for points along a track spline with JSON, as a command for other tools.
 * The request is checked field by field, and the first problem is thrown as an error naming the
 * source and the field, which the command turns into a message and exit status 2. Only a request
 * that passes reaches the sampling, which is done by a real TrackSpline component in a world made
 * for this one call.
 */
#include "app/TrackSample.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/core/JsonRead.h"
#include "platform/core/World.h"
#include "platform/scene/Table.h"
#include "platform/spline/TrackSpline.h"

namespace app {

using throng::Json;

namespace {

// Far more than any tool needs (the generator asks for 40 a segment), and
// small enough that a mistyped count cannot take the machine's memory.
constexpr int64_t kMaxCount = 1'000'000;

// Returns the error for the caller to throw. A message reads "stdin: count: missing".
std::runtime_error fieldError(const std::string& shownAs, const std::string& field, const std::string& problem) {
    return std::runtime_error(shownAs + ": " + field + ": " + problem);
}

// A value as the request wrote it, cut short: what a message quotes.
std::string quote(const Json& j) {
    std::string s = j.dump();
    // The cut text is 37 bytes and three dots, so a quoted value takes at most 40.
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// Read through the codec scene files use, so a point means here what it
// means in a level.
std::vector<throng::Vec3> controlPointsOf(const Json& j, const std::string& shownAs) {
    std::vector<throng::Vec3> points;
    std::vector<std::function<void()>> noReferences;
    throng::LoadContext ctx{nullptr, &noReferences};
    try {
        throng::FieldCodec<std::vector<throng::Vec3>>::load(points, j, ctx);
    } catch (const throng::FieldError& e) {
        // The codec's error is thrown again with the source and the field's name in front.
        throw fieldError(shownAs, "controlPoints", e.what());
    }
    // Checked on the converted values: 1e39 is good JSON but too large for a float. The message
    // quotes the number from j, since the converted one no longer shows what was asked for.
    for (std::size_t i = 0; i < points.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(points[i][k]))
                throw fieldError(
                    shownAs, "controlPoints",
                    "item " + std::to_string(i) + ": " + quote(j[i][k]) + " is beyond the range of a float");
    return points;
}

// Two segments take 6 points closed and 7 open, the extra one being the far end. The minimums
// matter: 0 is a multiple of 3, a single point would pass as an open spline of no segments, and
// for n of 0 the unsigned n - 1 would wrap round, so n >= 4 has to be tested first.
bool wellFormed(std::size_t n, bool closed) { return closed ? n >= 3 && n % 3 == 0 : n >= 4 && (n - 1) % 3 == 0; }

}  // namespace

// Returns the samples as one line of JSON without a newline, or throws at the first problem found.
std::string trackSamples(const std::string& text, const std::string& shownAs) {
    const Json request = throng::parseJson(text, shownAs);
    if (!request.is_object())
        throw std::runtime_error(shownAs + ": expected an object with controlPoints and count, got " + quote(request));
    // A misspelt "closed" would otherwise be passed over and the spline sampled as open.
    for (const auto& [key, value] : request.items())
        if (key != "controlPoints" && key != "closed" && key != "count")
            throw fieldError(shownAs, key, "unknown field (the fields are controlPoints, closed and count)");

    if (!request.contains("controlPoints")) throw fieldError(shownAs, "controlPoints", "missing");
    const auto points = controlPointsOf(request["controlPoints"], shownAs);

    bool closed = false;
    if (request.contains("closed")) {
        if (!request["closed"].is_boolean())
            throw fieldError(shownAs, "closed", "expected true or false, got " + quote(request["closed"]));
        closed = request["closed"].get<bool>();
    }
    // The engine samples the whole segments of a malformed spline and warns;
    // a tool asking for samples has made a mistake it should hear about.
    if (!wellFormed(points.size(), closed))
        throw fieldError(shownAs, "controlPoints",
                         std::to_string(points.size()) + " points; " +
                             (closed ? "a closed spline needs 3 per segment (3, 6, 9...)"
                                     : "an open spline needs 3 per segment plus 1 (4, 7, 10...)"));

    if (!request.contains("count")) throw fieldError(shownAs, "count", "missing");
    const Json& count = request["count"];
    // The type is tested before the value is read, so 2.5, 10.0 and "10" are all refused. An
    // integer too large for int64_t comes out negative and fails the lower bound.
    if (!count.is_number_integer() || count.get<int64_t>() < 1 || count.get<int64_t>() > kMaxCount)
        throw fieldError(shownAs, "count",
                         "expected a whole number from 1 to " + std::to_string(kMaxCount) + ", got " + quote(count));

    // The world lives only for this call and runs no frames; it is there to hold the object that
    // carries the spline.
    throng::World world;
    auto& spline = world.createObject("Track").addComponent<throng::TrackSpline>();
    spline.controlPoints = points;
    spline.closed = closed;
    Json out = Json::array();
    const throng::DumpContext dumping;
    // The cast to int loses nothing, as count is at most kMaxCount by now.
    for (const auto& p : spline.samplePath(static_cast<int>(count.get<int64_t>())))
        out.push_back(throng::FieldCodec<throng::Vec3>::dump(p, dumping));
    return Json{{"points", std::move(out)}}.dump();
}

// CLI11 keeps a reference to file_ and fills it when the command line is parsed, so this object
// must still be alive and in the same place then.
TrackSampleCommand::TrackSampleCommand(CLI::App& cli) {
    cmd_ = cli.add_subcommand("track-sample",
                              "Sample a track spline as the game does, for tools: {\"controlPoints\": [[x, y, z], "
                              "...], \"closed\": false, \"count\": N} in, {\"points\": [...]} out");
    cmd_->add_option("file", file_, "The request's file (default -: stdin)");
}

// Gives 0 when the samples were produced and 2 when the file could not be opened or the request
// was refused.
int TrackSampleCommand::run(std::istream& in, std::ostream& out, std::ostream& err) const {
    const bool fromStdin = file_ == "-";
    const std::string shownAs = fromStdin ? "stdin" : file_;
    std::stringstream text;
    if (fromStdin) {
        text << in.rdbuf();
    } else {
        // Opened as binary so the bytes reach the parser unchanged on every platform.
        std::ifstream f(file_, std::ios::binary);
        if (!f) {
            err << "throng track-sample: cannot read " << file_ << "\n";
            return 2;
        }
        text << f.rdbuf();
    }
    try {
        // The whole answer is made before any of it is written, so a refused request puts nothing
        // on out.
        out << trackSamples(text.str(), shownAs) << "\n";
    } catch (const std::runtime_error& e) {
        err << "throng track-sample: " << e.what() << "\n";
        return 2;
    }
    return 0;
}

}  // namespace app
