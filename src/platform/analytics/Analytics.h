#pragma once
// The publisher's analytics facility, kept local: each report is one JSON
// line appended to a file in the data folder (analytics.jsonl), with the game
// time and frame, and a log line. A publisher's SDK can take its place
// behind the same calls.
//
// Lines look like
//   {"t":12.5,"frame":750,"event":"gameStarted","level":"Level3"}
//   {"t":40.0,"frame":2400,"event":"gameFinished","completed":true,"score":0,"level":"Level4"}
// Every report is recorded as ("analytics", "gameStarted" | "gameFinished",
// none, [levelLabel] | [completed, score, levelLabel]) whether or not a file
// is open; a file that cannot be written is logged and play goes on.

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/World.h"

namespace throng {

class Analytics final : public FrameSystem {
public:
    // The world's analytics, made on first use.
    static Analytics& of(World& w);

    explicit Analytics(World& w);

    // Appends the following reports to `file` (made if missing, with its
    // folder). Before this, reports are only logged and recorded.
    void open(const std::filesystem::path& file);
    const std::filesystem::path& file() const { return file_; }

    void gameStarted(const std::string& levelLabel);
    void gameFinished(bool completed, int score, const std::string& levelLabel);

private:
    void report(nlohmann::ordered_json line);

    World& world_;
    std::filesystem::path file_;
    std::ofstream out_;
};

}  // namespace throng
