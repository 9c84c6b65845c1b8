#pragma once
// `throng simulate`: runs a scene headless, deterministically, with a scripted
// input trace, and writes a JSON report and a state dump.

#include <cstdint>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/RunOptions.h"

namespace app {

struct SimulateOptions : RunOptions {
    std::optional<double> seconds;
    std::optional<int64_t> frames;
    uint32_t seed = 1;
    double frameDt = 1.0 / 60.0;
    int screenWidth = 1080, screenHeight = 1920;
    std::vector<std::string> watches;  // "PATH:Type.field"
    std::string dump, report;
};

// Exit status: 0 done, 2 bad argument or file, or a watch on something the
// run never had (the message is on `err`).
int runSimulate(const SimulateOptions& o, std::ostream& out, std::ostream& err);

// Writes a JSON file as the dump and report are written; false with a
// message on `err` when it cannot.
bool writeJsonFile(const std::string& path, const nlohmann::ordered_json& j, std::ostream& err);

// Parses "1080x1920".
bool parseScreen(const std::string& text, int& w, int& h);

}  // namespace app
