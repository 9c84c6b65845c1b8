// Taps on a phone's vibration motor through the browser's navigator.vibrate.
//
// The Vibration API knows only durations, so the kinds differ in length, as
// the SDL device's pulses do in weight and length. A browser without it
// (desktop browsers, iOS Safari), or one that refuses (no gesture on the
// page yet), plays nothing, and Haptics logs the tap. There is no
// controller rumble in a page.

#include "platform/haptics/Haptics.h"

namespace throng {

namespace {

// navigator.vibrate (web/library.js): whether the browser took the pulse.
extern "C" int web_vibrate(int ms);

int millisecondsOf(Impact kind) {
    switch (kind) {
        case Impact::Light:
            return 15;
        case Impact::Soft:
            return 30;
        case Impact::Heavy:
            return 45;
    }
    return 0;
}

class WebHapticDevice final : public HapticDevice {
public:
    bool impact(Impact kind) override { return web_vibrate(millisecondsOf(kind)) != 0; }
    bool vibrate() override { return web_vibrate(millisecondsOf(Impact::Soft)) != 0; }
    bool rumble(int, Impact) override { return false; }
};

}  // namespace

std::unique_ptr<HapticDevice> makeWebHapticDevice() { return std::make_unique<WebHapticDevice>(); }

}  // namespace throng
