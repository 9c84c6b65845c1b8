#pragma once
// The engine log's lines, with their levels, for the life of one test.

#include <spdlog/sinks/ringbuffer_sink.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace throng::test {

class CapturedLog {
public:
    CapturedLog() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)) { addLogSink(sink_); }
    ~CapturedLog() { removeLogSink(sink_); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // The messages logged at `level` (warn, info...) so far, in order.
    std::vector<std::string> at(spdlog::level::level_enum level) const {
        std::vector<std::string> out;
        for (const auto& m : sink_->last_raw())
            if (m.level == level) out.emplace_back(m.payload.data(), m.payload.size());
        return out;
    }
    std::vector<std::string> warnings() const { return at(spdlog::level::warn); }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

}  // namespace throng::test
