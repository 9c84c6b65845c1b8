#pragma once
// A component that writes each callback it receives into a shared log, so a
// test can compare the whole order of a frame at once.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/scene/Table.h"

namespace throng::test {

using CallLog = std::vector<std::string>;

// Returns the log and empties it, so each frame can be compared on its own.
inline CallLog takeLog(CallLog& log) { return std::exchange(log, {}); }

class Recorder : public Component {
    THRONG_COMPONENT(Recorder)
public:
    Recorder(CallLog& log, std::string tag) : log_(log), tag_(std::move(tag)) {}

    // Extra work done inside a callback, right after it is logged.
    std::function<void()> duringStart, duringFrame;

    // Logs "<tag>:routine" each frame it resumes, from the first run on.
    Routine everyFrame() {
        for (;;) {
            note("routine");
            co_await nextFrame();
        }
    }

protected:
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override {
        note("start");
        if (duringStart) duringStart();
    }
    void onPhysicsStep() override { note("physics"); }
    void onFrame() override {
        note("frame");
        if (duringFrame) duringFrame();
    }
    void onAfterFrame() override { note("after"); }
    void onDestroy() override { note("destroy"); }

private:
    void note(const char* callback) { log_.push_back(tag_ + ":" + callback); }

    CallLog& log_;
    std::string tag_;
};

}  // namespace throng::test
