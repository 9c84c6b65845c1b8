#pragma once
// A record of the calls the game made into facilities (animation requests,
// haptic taps, sounds, analytics, scene loads...), in order, so headless runs
// and tests can see what a player would have seen, heard or felt.
//
// The calls are kept only while someone reads them. A world keeps them from
// the start, since tests and reports read them; a run that reads none (a
// simulate without a report) turns keeping off, and one that follows them as
// they come (play's report) clears what it has read every frame, so a long
// session does not hold every call it ever made. The count of calls goes on
// either way.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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
    // Off forgets what was kept; the count stays.
    void keep(bool on) {
        keeping_ = on;
        if (!on) records_ = {};
    }
    bool keeping() const { return keeping_; }

    void record(CallRecord r) {
        ++count_;
        if (keeping_) records_.push_back(std::move(r));
    }
    // A call made while not keeping: counted, never built.
    void countUnkept() { ++count_; }

    // The calls kept since keeping began or the last clear.
    const std::vector<CallRecord>& records() const { return records_; }
    // Forgets the kept calls; the count stays.
    void clear() { records_.clear(); }
    // Every call made in this world, kept or not.
    std::size_t count() const { return count_; }

private:
    std::vector<CallRecord> records_;
    std::size_t count_ = 0;
    bool keeping_ = true;
};

}  // namespace throng
