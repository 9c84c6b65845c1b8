#pragma once
// The haptics facility: light, soft and heavy impact taps.
//
// A tap goes to a device when one is installed (useDevice(): the SDL device,
// which starts SDL's haptic subsystem at the first tap, never before), and
// becomes a log line when nothing played it: the headless default. Every tap
// is recorded as ("haptics", "light" | "soft" | "heavy", target, [options]),
// so tests and reports see each one whatever the device did, and sent to the
// world's events as a HapticTap.
//
// The options are those of the publisher's haptics call; their defaults are
// what the game always passes: no plain vibration where the device has no
// haptics, no game-controller rumble, no host for timed patterns, controller
// -1.

#include <memory>

#include "platform/core/World.h"

namespace throng {

enum class Impact { Light, Soft, Heavy };

const char* impactName(Impact kind);

// Sent to the world's events with every tap, as it is recorded.
struct HapticTap {
    Impact kind;
    const Object* target;  // as recorded: the object the tap is for, or null
};

struct HapticOptions {
    // Where the device cannot play an impact, buzz it plainly instead.
    bool fallbackToVibration = false;
    // Rumble a game controller as well.
    bool alsoRumble = false;
    // An object to run timed patterns on. An impact is a single pulse that
    // the device times itself, so this is only recorded.
    const Object* patternHost = nullptr;
    // The game controller to rumble; -1 names none, so the first controller
    // that can rumble does.
    int controller = -1;
};

// What a device can do for a tap. Each call returns whether it played.
class HapticDevice {
public:
    virtual ~HapticDevice() = default;
    // The device's own haptic motor, a short pulse sized to the kind.
    virtual bool impact(Impact kind) = 0;
    // A plain vibration, for devices without haptics.
    virtual bool vibrate() = 0;
    // A game controller's rumble motors (controller as in HapticOptions).
    virtual bool rumble(int controller, Impact kind) = 0;
};

// SDL's haptic devices and game controllers. Makes no SDL call until a tap.
std::unique_ptr<HapticDevice> makeSdlHapticDevice();
// The browser's vibration (navigator.vibrate), in the web build only; where
// the browser has none (desktop browsers, iOS), nothing plays and the tap is
// logged, as headless.
std::unique_ptr<HapticDevice> makeWebHapticDevice();

class Haptics final : public FrameSystem {
public:
    // The world's haptics, made on first use (with no device).
    static Haptics& of(World& w);

    explicit Haptics(World& w);
    ~Haptics() override;

    void light(const Object* target = nullptr, const HapticOptions& options = {}) {
        tap(Impact::Light, target, options);
    }
    void soft(const Object* target = nullptr, const HapticOptions& options = {}) { tap(Impact::Soft, target, options); }
    void heavy(const Object* target = nullptr, const HapticOptions& options = {}) {
        tap(Impact::Heavy, target, options);
    }
    // `target` is the object the tap is for (the caller's), for the record.
    void tap(Impact kind, const Object* target, const HapticOptions& options = {});

    // Plays taps on the SDL device from now on.
    void useDevice() { setDevice(makeSdlHapticDevice()); }
    // Any device (tests install fakes); null for none.
    void setDevice(std::unique_ptr<HapticDevice> device);
    HapticDevice* device() const { return device_.get(); }

private:
    World& world_;
    std::unique_ptr<HapticDevice> device_;
};

}  // namespace throng
