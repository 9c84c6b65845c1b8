// The run's data folder: one that cannot be written, or whose log file
// cannot be opened, still gives the game, with one warning.

#include <gtest/gtest.h>

#include <string>

#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

namespace fs = std::filesystem;

int linesWith(const std::string& text, const std::string& part) {
    int n = 0;
    std::size_t at = 0;
    while ((at = text.find(part, at)) != std::string::npos) {
        ++n;
        at += part.size();
    }
    return n;
}

bool hasGameStarted(const nlohmann::ordered_json& report, const std::string& label) {
    for (const auto& c : report["calls"])
        if (c["facility"] == "analytics" && c["call"] == "gameStarted" &&
            c["args"] == nlohmann::ordered_json::array({label}))
            return true;
    return false;
}

// Made as root too, where a read-only mode binds nobody: a path through a
// regular file cannot be a folder for anyone.
TEST(DataFolder, ThatCannotBeWrittenStillPlaysWithProgressInMemoryAndOneWarning) {
    const struct Case {
        const char* name;
        bool throughAFile;  // --data-dir under a regular file; else the run's own folder, with TMPDIR a file
    } cases[] = {{"a data folder through a file", true}, {"no temporary folder for the run's own", false}};
    const char* commands[] = {"simulate 0 --seconds 2", "play --headless --seconds 2"};
    for (const Case& c : cases)
        for (const std::string command : commands) {
            SCOPED_TRACE(std::string(c.name) + ": " + command);
            TempDir dir;
            writeText(dir / "file", "a file where a folder should be");
            const std::string data = (dir / "file" / "data").string();
            const auto report = dir / "report.json";
            std::string args = command;
            if (c.throughAFile) args += " --data-dir " + quoted(data);
            const bool simulate = command.rfind("simulate", 0) == 0;
            if (simulate) args += " --report " + quoted(report.string());
            const auto r = runThrong(args, dir, c.throughAFile ? "" : "env TMPDIR=" + quoted((dir / "file").string()));

            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(linesWith(r.err, "[warning]"), 1) << r.err;
            EXPECT_EQ(linesWith(r.err, "progress will not be kept after this run, and the log goes to stderr only"), 1)
                << r.err;
            if (c.throughAFile) {
                EXPECT_NE(r.err.find(data), std::string::npos) << r.err;
            }
            // The first-run values live in memory, so the saved level is played.
            if (simulate) {
                EXPECT_TRUE(hasGameStarted(readJson(report), "Level1")) << r.err;
            } else {
                EXPECT_NE(r.out.find("level1 loaded"), std::string::npos) << r.out;
            }
        }
}

TEST(DataFolder, WhoseLogFileCannotBeOpenedStillKeepsTheProgress) {
    for (const std::string command : {"simulate 0 --seconds 2", "play --headless --seconds 2"}) {
        SCOPED_TRACE(command);
        TempDir dir;
        const auto data = dir / "data";
        fs::create_directories(data / "throng.log");  // a folder where the log file should be
        const auto r = runThrong(command + " --data-dir " + quoted(data.string()), dir);

        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(linesWith(r.err, "[warning]"), 1) << r.err;
        EXPECT_NE(r.err.find("the log file " + (data / "throng.log").string() + " cannot be opened"), std::string::npos)
            << r.err;
        const auto saved = readJson(data / "settings.json");
        EXPECT_EQ(saved.size(), 9u) << saved.dump();
        EXPECT_EQ(saved["SCENEX"], 1);
    }
}

}  // namespace
}  // namespace throng::test
