#pragma once
// A record of the calls the game made into facilities (animation requests,
// haptic taps, sounds, analytics, scene loads...), in order, so headless runs
// and tests can see what a player would have seen, heard or felt.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace throng {

struct CallRecord {
    double t = 0;
    int64_t frame = 0;
    std::string facility;
    std::string call;
    std::string target;           // object path, or empty
    nlohmann::ordered_json args;  // array
};

class CallRecorder {
public:
    void record(CallRecord r) { records_.push_back(std::move(r)); }
    const std::vector<CallRecord>& records() const { return records_; }
    void clear() { records_.clear(); }

private:
    std::vector<CallRecord> records_;
};

}  // namespace throng
