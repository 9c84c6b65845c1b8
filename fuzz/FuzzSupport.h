#pragma once
// What the fuzz targets share: a folder of the process's own for the inputs
// that the code under test reads from a path, and a quiet log.
//
// Each target sets up once what costs (the component registry, the folder,
// the files every input shares) and makes a fresh World for every input, so
// no state carries from one input to the next: a finding replays alone.

#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/core/Log.h"
#include "tests/support/TempDir.h"

namespace throng::fuzz {

// Removed when the process ends normally; a crash leaves it for the
// post-mortem (it names the input that was being read).
struct ProcessFolder : test::TempDir {
    ProcessFolder() : TempDir("throng-fuzz") {}
};

inline void writeBytes(const std::filesystem::path& p, const uint8_t* data, std::size_t size) {
    test::writeText(p, std::string(reinterpret_cast<const char*>(data), size));
}

inline std::string readBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Log lines cost more than most inputs; THRONG_FUZZ_LOG=1 keeps them, to
// see what the game made of an input being replayed.
inline void quietLog() {
    const char* keep = std::getenv("THRONG_FUZZ_LOG");
    if (!keep || !*keep) throng::log().set_level(spdlog::level::off);
}

// A property the game promises that an input broke: a finding, as a crash is.
[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace throng::fuzz
