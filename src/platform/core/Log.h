#pragma once
// The engine log. Lines go to stderr and, once a file is set, to a log file;
// never to stdout, which belongs to the command's own output. Levels:
// info for facts, warn for something recoverable (bad data, with the safe
// outcome taken), error for what stops a command.

#include <spdlog/spdlog.h>

#include <memory>
#include <string>

namespace throng {

spdlog::logger& log();
// Adds a file sink (the data folder's throng.log). Safe to call again.
// False, with the reason in `error`, when the file cannot be opened: the log
// then goes on without it.
bool logToFile(const std::string& path, std::string* error = nullptr);
// Shows only warnings and errors on stderr from now on; the log file still
// gets every line. For simulate and play, whose console is the user's.
void quietConsole();
// Shows every line on stderr, debug lines too (which the log file then
// gets as well). For --verbose.
void verboseConsole();
// For tests: add or remove an extra sink that sees every line.
void addLogSink(std::shared_ptr<spdlog::sinks::sink> sink);
void removeLogSink(const std::shared_ptr<spdlog::sinks::sink>& sink);

}  // namespace throng
