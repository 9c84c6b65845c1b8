#pragma once
// What steers a play nobody steers: through the core scene on a fresh data
// folder, level 1 won by a recorded session (kDemoTrace, in the assets); a
// level played on its own, or a demo that cannot be read (which is warned
// about), gets the built-in drag.

#include <vector>

#include "platform/input/InputTrace.h"
#include "platform/scene/Assets.h"

namespace app {

// Level 1 played to a win and on through the next button.
constexpr const char* kDemoTrace = "traces/first-win.json";

struct DemoSteering {
    std::vector<throng::TraceEvent> events;
    bool recorded = false;  // the recorded session, not the built-in drag
};

// `throughCore`: the play starts on the core scene with the build list's
// levels. `screenWidth` sizes the built-in drag.
DemoSteering demoSteering(const throng::Assets& assets, bool throughCore, float screenWidth);

}  // namespace app
