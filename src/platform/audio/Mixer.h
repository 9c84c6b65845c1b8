#pragma once
// The sound-effects mix: one-shots summed into a 16-bit stereo stream, with
// a look-ahead limiter so that many at once never clip.
//
// Summing overlapping one-shots is what the game asks for, but a burst (a
// saw cutting a tower pops once a runner) adds up far past full scale and
// would be clipped into a harsh buzz. The limiter keeps the sum under
// kCeiling instead:
//
// - Each frame's sum is delayed by a short look-ahead (2 ms). The gain that
//   frame needs (kCeiling over its peak, or 1) is known before it leaves, so
//   the gain can be lowered ahead of it: the applied gain is the least need
//   of the frames in the delay line, smoothed by a box average as long as
//   the look-ahead, which is still at most the need of the frame going out.
//   So no frame leaves above the ceiling, and the gain never jumps.
// - Once the burst has passed, the gain returns to 1 over about 80 ms, or at
//   once when the delay line has fallen silent.
// - A mix that stays under the ceiling (a couple of quiet one-shots) is the
//   plain sum, delayed by the look-ahead: overlapping sounds are not made
//   quieter unless they would clip.
//
// No device here: the audio facility feeds it clips in the output's format
// and pulls the stream from its output callback, and tests pull it directly.
// Calls may come from the game's thread and the output's thread at once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace throng {

class Mixer {
public:
    // Interleaved stereo frames (left, right), as the output plays them.
    using Samples = std::vector<std::int16_t>;

    // The limiter's ceiling, as a fraction of full scale (about -1 dBFS).
    static constexpr float kCeiling = 0.89f;

    Mixer(int sampleRate, int maxVoices);

    // Starts a one-shot of `clip`, beside those still sounding; `owner`
    // tags it for stop(). False, and nothing starts, when every voice is busy.
    bool play(std::shared_ptr<const Samples> clip, const void* owner = nullptr);
    // Stops the one-shots of one owner at once.
    void stop(const void* owner);
    // One-shots sounding (started and not yet played to their end).
    int voices() const;
    // Fills `frames` stereo frames of `out` with the next part of the mix.
    void mix(std::int16_t* out, std::size_t frames);

    int lookAheadFrames() const { return lookAhead_; }

private:
    struct Voice {
        std::shared_ptr<const Samples> clip;
        std::size_t at = 0;  // next sample index
        const void* owner = nullptr;
    };
    void resetLimiter();

    mutable std::mutex mutex_;
    const int maxVoices_;
    const int lookAhead_;      // frames of delay
    const float releaseStep_;  // share of the way back to 1 the gain goes each frame
    std::vector<Voice> voices_;

    // The limiter's state, rings of lookAhead_ + 1 (delay, need) and
    // lookAhead_ (the box average) frames.
    std::vector<float> delayed_;  // stereo sums waiting to go out
    std::vector<float> need_;
    std::vector<float> envelope_;
    std::size_t pos_ = 0;  // ring index of the frame coming in
    std::size_t boxPos_ = 0;
    double boxSum_ = 0;
    float held_ = 1.0f;        // the need, released slowly back to 1
    std::size_t pending_ = 0;  // frames of sound still in the delay line
    bool resting_ = true;      // the limiter is as reset
};

}  // namespace throng
