// The six-level session's speed as a multiple of real time: the recorded
// session that wins levels 1 to 5 and two more in turn
// (tests/fixtures/traces/session-six-wins.json, 205 s of play) simulated in
// this process as `throng simulate 0 --input ... --seconds 205` runs it,
// into a fresh data folder each time, with its console lines thrown away.
// Printed: the median of three runs' wall and CPU seconds, and 205 s over
// each.
//
//   ./throng bench    (after the crowd frame; or build/release/throng_session_bench)

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Simulate.h"
#include "bench/support/Timing.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

int main() {
    throng::log().set_level(spdlog::level::warn);
    constexpr double kPlay = 205.0;
    std::vector<double> wall, cpu;
    for (int run = 0; run < 3; ++run) {
        const fs::path data = fs::temp_directory_path() / ("throng-session-bench-" + std::to_string(run));
        fs::remove_all(data);
        fs::create_directories(data);
        app::SimulateOptions o;
        o.scene = "0";
        o.input = THRONG_SESSION_TRACE;
        o.seconds = kPlay;
        o.dataDir = data.string();
        std::ostringstream out, err;
        const auto t0 = bench::Clock::now();
        const std::clock_t c0 = std::clock();
        const int status = app::runSimulate(o, out, err);
        const std::clock_t c1 = std::clock();
        const auto t1 = bench::Clock::now();
        fs::remove_all(data);
        if (status != 0) {
            std::fprintf(stderr, "session: simulate exited %d: %s\n", status, err.str().c_str());
            return 1;
        }
        wall.push_back(std::chrono::duration<double>(t1 - t0).count());
        cpu.push_back(static_cast<double>(c1 - c0) / CLOCKS_PER_SEC);
    }
    const double w = bench::median(wall), c = bench::median(cpu);
    std::printf("six-level session: %.0f s of play in %.3f s wall (%.0fx real time), %.3f s CPU (%.0fx)\n", kPlay, w,
                kPlay / w, c, kPlay / c);
    return 0;
}
