/*
 * One logger, built on first use, feeds a list of sinks that the other functions extend or filter.
 * A line must pass the logger's level first, then each sink's own, so the console can be narrowed
 * without touching the file.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>

namespace throng {

namespace {
std::shared_ptr<spdlog::sinks::sink>& consoleSink() {
    static std::shared_ptr<spdlog::sinks::sink> sink;
    return sink;
}
std::shared_ptr<spdlog::logger> makeLogger() {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_st>();
    consoleSink() = sink;
    auto logger = std::make_shared<spdlog::logger>("throng", sink);
    logger->set_pattern("[%l] %v");
    logger->set_level(spdlog::level::info);
    return logger;
}
std::shared_ptr<spdlog::logger>& instance() {
    static std::shared_ptr<spdlog::logger> logger = makeLogger();
    return logger;
}
std::string& filePath() {
    static std::string p;
    return p;
}
}  // namespace

spdlog::logger& log() { return *instance(); }

bool logToFile(const std::string& path, std::string* error) {
    if (filePath() == path) return true;
    std::shared_ptr<spdlog::sinks::basic_file_sink_st> sink;
    try {
        // False means append: lines from earlier runs stay in the file.
        sink = std::make_shared<spdlog::sinks::basic_file_sink_st>(path, false);
    } catch (const spdlog::spdlog_ex& e) {
        if (error) *error = e.what();
        return false;
    }
    // Recorded only once the file has opened, so a failed path can be tried again.
    filePath() = path;
    sink->set_pattern("%Y-%m-%d %H:%M:%S [%l] %v");
    instance()->sinks().push_back(sink);
    return true;
}

void quietConsole() {
    // Builds the logger if need be; until then consoleSink() holds null.
    instance();
    consoleSink()->set_level(spdlog::level::warn);
}

void verboseConsole() {
    // Both gates must open: at the logger's info level, debug lines would never reach a sink.
    instance()->set_level(spdlog::level::debug);
    consoleSink()->set_level(spdlog::level::trace);
}

void addLogSink(std::shared_ptr<spdlog::sinks::sink> sink) { instance()->sinks().push_back(std::move(sink)); }

void removeLogSink(const std::shared_ptr<spdlog::sinks::sink>& sink) {
    auto& sinks = instance()->sinks();
    // Matches by pointer; a sink that isn't in the list changes nothing.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

}  // namespace throng
