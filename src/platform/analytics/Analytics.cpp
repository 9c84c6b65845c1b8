/*
 * Turns each game event into a recorded call, a log line and, while a file is open, one appended
 * line of JSON. Both event methods record first and then share report(), so file trouble never
 * affects the record.
 */
#include "platform/analytics/Analytics.h"

#include "platform/core/Log.h"
#include "platform/scene/Table.h"

namespace throng {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

Analytics& Analytics::of(World& w) { return w.ensureSystem<Analytics>(); }

Analytics::Analytics(World& w) : world_(w) {}

void Analytics::open(const fs::path& file) {
    // Opening a stream that still holds a file fails, so a second call must close the first.
    out_.close();
    file_ = file;
    std::error_code ec;
    // The error code keeps a failure from throwing; a folder that could not be made shows up as
    // the failed open below.
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    out_.open(file_, std::ios::binary | std::ios::app);
    if (!out_) log().warn("analytics: cannot open {}; reports are logged only", file_.string());
}

void Analytics::gameStarted(const std::string& levelLabel) {
    world_.record("analytics", "gameStarted", nullptr, Json::array({levelLabel}));
    report(Json{{"event", "gameStarted"}, {"level", levelLabel}});
}

void Analytics::gameFinished(bool completed, int score, const std::string& levelLabel) {
    world_.record("analytics", "gameFinished", nullptr, Json::array({completed, score, levelLabel}));
    report(Json{{"event", "gameFinished"}, {"completed", completed}, {"score", score}, {"level", levelLabel}});
}

void Analytics::report(Json fields) {
    Json line = Json::object();
    // Time and frame go in first because ordered_json writes keys in insertion order.
    line["t"] = detail::floatJson(world_.time(), false);
    line["frame"] = world_.frameCount();
    for (auto& [k, v] : fields.items()) line[k] = v;
    const std::string text = line.dump();
    log().info("analytics: {}", text);
    if (!out_.is_open()) return;
    // One line per report, flushed at once, so a crash loses at most the
    // line being written and never garbles an earlier one.
    out_ << text << '\n';
    out_.flush();
    if (!out_) {
        log().warn("analytics: cannot write {}; later reports are logged only", file_.string());
        // Closing makes the is_open test above end later reports after logging, so this warning is
        // not repeated for each one.
        out_.close();
    }
}

}  // namespace throng
