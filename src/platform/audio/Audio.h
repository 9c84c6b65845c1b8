#pragma once
// The audio facility: one player of sound effects whose one-shots overlap.
//
// - open() starts the output on an SDL audio driver: "dummy" (the default)
//   plays to nothing at a real device's pace, so headless runs and tests
//   exercise the whole path; an empty name lets SDL pick the machine's
//   device. A failed open is a warning and silence, never a failed start.
// - Clips are named by file under the assets' sounds/ folder, without the
//   extension ("pop" is sounds/pop.wav, else sounds/pop.ogg), loaded at their
//   first play (or preload) and kept. A missing or unreadable clip is
//   warned about once and plays nothing.
// - Each one-shot takes a free channel of kChannels and leaves the others
//   sounding; when all are busy the new one is dropped rather than cutting
//   one off. The channels are summed by Mixer, whose limiter keeps a burst
//   of many from clipping.
// - Every one-shot is recorded as ("audio", "playOneShot", target, [clip]),
//   sounding or not.
// - The mixer belongs to the process; worlds that open audio at the same
//   time share it and its channels, on the driver of the first.

#include <optional>
#include <string>
#include <unordered_map>

#include "platform/core/World.h"
#include "platform/scene/Assets.h"

namespace throng {

class Audio final : public FrameSystem {
public:
    static constexpr int kChannels = 16;

    // The world's audio, made on first use (closed: silent until open()).
    static Audio& of(World& w);

    explicit Audio(World& w);
    ~Audio() override;

    // Returns whether sound will play.
    bool open(const Assets& assets, const std::string& driver = "dummy");
    void close();
    bool isOpen() const { return open_; }

    // `target` is the object the sound comes from, for the record.
    void playOneShot(const std::string& clip, const Object* target = nullptr);
    // Loads a clip ahead of its first play; whether it can play.
    bool preload(const std::string& clip);
    // One-shots sounding now, on every world's audio.
    int sounding() const;

private:
    struct Clip;
    Clip* clip(const std::string& name);

    World& world_;
    std::optional<Assets> assets_;
    bool open_ = false;
    std::unordered_map<std::string, Clip*> clips_;  // null: cannot play
};

}  // namespace throng
