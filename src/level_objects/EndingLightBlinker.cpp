#include "level_objects/EndingLightBlinker.h"

using namespace throng;

void EndingLightBlinker::onStart() {
    // Without bulbs a cycle would have no waits in it and never yield.
    if (allRenderers.empty()) return;
    startRoutine(delayedBlinkLoop());
}

Routine EndingLightBlinker::delayedBlinkLoop() {
    // One routine for the whole level: each cycle follows the last at once,
    // and its first wait counts from when the last one was due, so cycles keep
    // to twice the loop time (a fresh routine would count from the frame).
    // Bulbs are read by index because the list may change while a wait is
    // pending.
    for (;;) {
        for (std::size_t i = 0; i < allRenderers.size(); ++i) {
            co_await wait(totalLoopTime / static_cast<float>(allRenderers.size()));
            if (i < allRenderers.size() && allRenderers[i]) allRenderers[i]->material = lightOnMat;
        }
        for (std::size_t i = 0; i < allRenderers.size(); ++i) {
            co_await wait(totalLoopTime / static_cast<float>(allRenderers.size()));
            if (i < allRenderers.size() && allRenderers[i]) allRenderers[i]->material = lightOffMat;
        }
        if (allRenderers.empty()) co_return;
    }
}
