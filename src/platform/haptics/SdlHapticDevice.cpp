// Taps on SDL's haptic devices and game controllers.
//
// The device's own motor is SDL's haptic device 0: on a phone SDL lists the
// vibrator there; on a desktop the first force-feedback device stands in for
// it. An impact needs a shaped pulse (a left/right effect, so the kinds can
// differ in weight); a plain vibration is SDL's simple rumble, which more
// devices offer. Controllers rumble through the game-controller API.
//
// Nothing touches SDL until the first tap asks for it, so a world that never
// taps, or taps only headless, never starts SDL.

#include <SDL.h>

#include <vector>

#include "platform/core/Log.h"
#include "platform/haptics/Haptics.h"

namespace throng {

namespace {

struct Pulse {
    Uint16 large, small;  // motor magnitudes
    Uint32 ms;
};

// A light tap is a flick of the small motor; a heavy one both motors at
// full; soft sits between them and lasts a little longer, so it feels round.
Pulse pulseOf(Impact kind) {
    switch (kind) {
        case Impact::Light:
            return {0, 0x6000, 15};
        case Impact::Soft:
            return {0x4000, 0x8000, 30};
        case Impact::Heavy:
            return {0xFFFF, 0xFFFF, 35};
    }
    return {0, 0, 0};
}

constexpr Uint32 kVibrationMs = 400;  // what phones give for a plain buzz

class SdlHapticDevice final : public HapticDevice {
public:
    ~SdlHapticDevice() override {
        for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
        if (controllersUp_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (haptic_) SDL_HapticClose(haptic_);
        if (hapticUp_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
        // Nothing else of SDL running (no window, no audio): let it free the rest.
        if ((hapticUp_ || controllersUp_) && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }

    bool impact(Impact kind) override {
        if (!motor()) return false;
        if (effect_ < 0) {
            if (!(SDL_HapticQuery(haptic_) & SDL_HAPTIC_LEFTRIGHT)) return false;
            SDL_HapticEffect e{};
            e.type = SDL_HAPTIC_LEFTRIGHT;
            e.leftright.length = 1;
            effect_ = SDL_HapticNewEffect(haptic_, &e);
            if (effect_ < 0) return false;
        }
        const Pulse p = pulseOf(kind);
        SDL_HapticEffect e{};
        e.type = SDL_HAPTIC_LEFTRIGHT;
        e.leftright.length = p.ms;
        e.leftright.large_magnitude = p.large;
        e.leftright.small_magnitude = p.small;
        return SDL_HapticUpdateEffect(haptic_, effect_, &e) == 0 && SDL_HapticRunEffect(haptic_, effect_, 1) == 0;
    }

    bool vibrate() override {
        if (!motor() || !SDL_HapticRumbleSupported(haptic_)) return false;
        if (!rumbleReady_) rumbleReady_ = SDL_HapticRumbleInit(haptic_) == 0;
        return rumbleReady_ && SDL_HapticRumblePlay(haptic_, 1.0f, kVibrationMs) == 0;
    }

    bool rumble(int controller, Impact kind) override {
        if (!openControllers()) return false;
        const Pulse p = pulseOf(kind);
        for (SDL_GameController* c : controllers_) {
            if (controller >= 0 && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != instanceOf(controller))
                continue;
            if (!SDL_GameControllerHasRumble(c)) continue;
            if (SDL_GameControllerRumble(c, p.large, p.small, p.ms) == 0) return true;
        }
        return false;
    }

private:
    // Opened at the first call that needs it; a failure is logged once.
    SDL_Haptic* motor() {
        if (triedMotor_) return haptic_;
        triedMotor_ = true;
        // As for the controllers below: no SDL signal handlers without an
        // event loop to hear them.
        SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
            log().warn("haptics: SDL haptics unavailable ({}); taps are logged only", SDL_GetError());
            return nullptr;
        }
        hapticUp_ = true;
        if (SDL_NumHaptics() < 1) {
            log().info("haptics: no haptic device");
            return nullptr;
        }
        haptic_ = SDL_HapticOpen(0);
        if (!haptic_)
            log().warn("haptics: cannot open {} ({})", SDL_HapticName(0), SDL_GetError());
        else
            log().info("haptics: playing taps on {}", SDL_HapticName(0));
        return haptic_;
    }

    bool openControllers() {
        if (triedControllers_) return !controllers_.empty();
        triedControllers_ = true;
        // The game-controller subsystem brings SDL's event subsystem, which
        // would take SIGINT and SIGTERM for itself; this process has no SDL
        // event loop to hear them unless a window set one up already.
        SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            log().warn("haptics: SDL game controllers unavailable ({})", SDL_GetError());
            return false;
        }
        controllersUp_ = true;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_IsGameController(i))
                if (SDL_GameController* c = SDL_GameControllerOpen(i)) controllers_.push_back(c);
        return !controllers_.empty();
    }

    static SDL_JoystickID instanceOf(int deviceIndex) { return SDL_JoystickGetDeviceInstanceID(deviceIndex); }

    SDL_Haptic* haptic_ = nullptr;
    int effect_ = -1;
    bool triedMotor_ = false, hapticUp_ = false, rumbleReady_ = false;
    std::vector<SDL_GameController*> controllers_;
    bool triedControllers_ = false, controllersUp_ = false;
};

}  // namespace

std::unique_ptr<HapticDevice> makeSdlHapticDevice() { return std::make_unique<SdlHapticDevice>(); }

}  // namespace throng
