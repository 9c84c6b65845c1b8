#pragma once
// Runs the real `throng` binary from a test, on the checkout's assets, with
// its output kept in files of the test's temporary folder.

#include <sys/wait.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "support/TempDir.h"

namespace throng::test {

struct CommandResult {
    int status = -1;  // the exit status, or -1 when it did not exit normally
    std::string out, err;
};

// Whether a tool is on the PATH (the window drives skip without xdotool).
inline bool haveTool(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Single-quoted for the shell.
inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// `args` follow `throng --assets <assets>`; quote paths with quoted().
// `prefix` goes before the command (an `env ...` to change its environment).
inline CommandResult runThrongOver(const std::filesystem::path& assets, const std::string& args, const TempDir& dir,
                                   const std::string& prefix = "") {
    const auto out = dir / "stdout.txt", err = dir / "stderr.txt";
    const std::string cmd = prefix + (prefix.empty() ? "" : " ") + quoted(THRONG_BINARY) + " --assets " +
                            quoted(assets.string()) + " " + args + " >" + quoted(out.string()) + " 2>" +
                            quoted(err.string()) + " </dev/null";
    const int rc = std::system(cmd.c_str());
    CommandResult r;
    r.status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = readText(out);
    r.err = readText(err);
    return r;
}

// As runThrongOver, on the checkout's assets.
inline CommandResult runThrong(const std::string& args, const TempDir& dir, const std::string& prefix = "") {
    return runThrongOver(THRONG_TEST_ASSETS, args, dir, prefix);
}

// `s` with every `from` replaced by `to`.
inline std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

inline nlohmann::ordered_json readJson(const std::filesystem::path& p) {
    return nlohmann::ordered_json::parse(readText(p));
}

inline std::filesystem::path traceFixture(const std::string& name) {
    return std::filesystem::path(THRONG_TEST_FIXTURES) / "traces" / name;
}

}  // namespace throng::test
