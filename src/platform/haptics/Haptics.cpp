/*
 * Records each tap with the world and sends it as an event, then tries to play it on the installed
 * device. Both happen before the device is asked, so they do not depend on what the hardware can
 * do.
 */
#include "platform/haptics/Haptics.h"

#include "platform/core/Log.h"

namespace throng {

const char* impactName(Impact kind) {
    switch (kind) {
        case Impact::Light:
            return "light";
        case Impact::Soft:
            return "soft";
        case Impact::Heavy:
            return "heavy";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "?";
}

Haptics& Haptics::of(World& w) { return w.ensureSystem<Haptics>(); }

Haptics::Haptics(World& w) : world_(w) {}

Haptics::~Haptics() = default;

void Haptics::setDevice(std::unique_ptr<HapticDevice> device) { device_ = std::move(device); }

void Haptics::tap(Impact kind, const Object* target, const HapticOptions& options) {
    nlohmann::ordered_json opts = {
        {"fallbackToVibration", options.fallbackToVibration},
        {"alsoRumble", options.alsoRumble},
        {"patternHost", options.patternHost ? nlohmann::ordered_json(world_.pathOf(*options.patternHost)) : nullptr},
        {"controller", options.controller},
    };
    world_.record("haptics", impactName(kind), target, nlohmann::ordered_json::array({opts}));
    world_.events().send(HapticTap{kind, target});

    bool played = false;
    if (device_) {
        played = device_->impact(kind);
        if (!played && options.fallbackToVibration) played = device_->vibrate();
        // The call stands left of || so that the controller rumbles even when the motor has
        // already played; the other way round it would be skipped.
        if (options.alsoRumble) played = device_->rumble(options.controller, kind) || played;
    }
    if (!played) log().info("haptics: {} tap", impactName(kind));
}

}  // namespace throng
