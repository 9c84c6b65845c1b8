/*
 * Adds up the playing voices frame by frame and sends the sum through a delay line, lowering the
 * gain before a loud frame leaves it. Game calls change the voice list while mix() reads it and
 * drops finished voices, all under one mutex, so play() or stop() may wait while a buffer is
 * filled. The limiter's rings and counters carry over between mix() calls, so the buffer size does
 * not alter the sound.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace throng {

namespace {
constexpr float kFullScale = 32768.0f;
constexpr double kLookAheadSeconds = 0.002;
constexpr double kReleaseSeconds = 0.08;
}  // namespace

Mixer::Mixer(int sampleRate, int maxVoices)
    : maxVoices_(maxVoices),
      lookAhead_(std::max(1, static_cast<int>(std::lround(kLookAheadSeconds * sampleRate)))),
      releaseStep_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * sampleRate)))) {
    voices_.reserve(static_cast<std::size_t>(maxVoices));
    // One slot more than the delay, so that the slot after the one just written holds the frame
    // from lookAhead_ frames ago: at 44100 Hz, 88 frames of delay and 89 slots.
    delayed_.assign(2 * (static_cast<std::size_t>(lookAhead_) + 1), 0.0f);
    need_.assign(static_cast<std::size_t>(lookAhead_) + 1, 1.0f);
    envelope_.assign(static_cast<std::size_t>(lookAhead_), 1.0f);
    resetLimiter();
}

void Mixer::resetLimiter() {
    std::fill(delayed_.begin(), delayed_.end(), 0.0f);
    std::fill(need_.begin(), need_.end(), 1.0f);
    std::fill(envelope_.begin(), envelope_.end(), 1.0f);
    // Must equal the sum of envelope_, because mix() only adjusts it by differences.
    boxSum_ = static_cast<double>(lookAhead_);
    held_ = 1.0f;
    pos_ = boxPos_ = 0;
    pending_ = 0;
    resting_ = true;
}

bool Mixer::play(std::shared_ptr<const Samples> clip, const void* owner) {
    if (!clip || clip->size() < 2) return true;  // nothing to hear, nothing to hold a voice
    std::lock_guard lock(mutex_);
    if (static_cast<int>(voices_.size()) >= maxVoices_) return false;
    voices_.push_back(Voice{std::move(clip), 0, owner});
    return true;
}

void Mixer::stop(const void* owner) {
    std::lock_guard lock(mutex_);
    // Frames already summed into the delay line still go out.
    std::erase_if(voices_, [owner](const Voice& v) { return v.owner == owner; });
}

int Mixer::voices() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

void Mixer::mix(std::int16_t* out, std::size_t frames) {
    std::lock_guard lock(mutex_);
    const std::size_t ring = need_.size();
    const std::size_t box = envelope_.size();
    for (std::size_t f = 0; f < frames; ++f) {
        if (voices_.empty() && pending_ == 0) {
            // Silence in and silence in the delay line: the limiter rests, so
            // the next sound starts at full gain.
            if (!resting_) resetLimiter();
            out[2 * f] = out[2 * f + 1] = 0;
            continue;
        }
        resting_ = false;
        float left = 0, right = 0;
        for (Voice& v : voices_) {
            left += static_cast<float>((*v.clip)[v.at]) / kFullScale;
            right += static_cast<float>((*v.clip)[v.at + 1]) / kFullScale;
            v.at += 2;
        }
        if (!voices_.empty()) {
            // Keeps v.at + 1 in range for the next frame; an odd last sample is never played.
            std::erase_if(voices_, [](const Voice& v) { return v.at + 1 >= v.clip->size(); });
            // Refilled while anything plays, so the delay line drains fully after the last voice
            // ends.
            pending_ = ring;
        } else {
            --pending_;
        }

        // The frame comes in...
        delayed_[2 * pos_] = left;
        delayed_[2 * pos_ + 1] = right;
        const float peak = std::max(std::fabs(left), std::fabs(right));
        // Two full-scale clips in step peak at 2.0, which needs a gain of 0.445.
        need_[pos_] = peak > kCeiling ? kCeiling / peak : 1.0f;
        const float least = *std::min_element(need_.begin(), need_.end());
        // Drops to the least need at once but climbs back gradually, never passing the need of a
        // frame still in the ring.
        held_ = std::min(least, held_ + (1.0f - held_) * releaseStep_);
        boxSum_ += static_cast<double>(held_) - static_cast<double>(envelope_[boxPos_]);
        envelope_[boxPos_] = held_;
        boxPos_ = (boxPos_ + 1) % box;
        const float gain = std::clamp(static_cast<float>(boxSum_ / static_cast<double>(box)), 0.0f, 1.0f);

        // ...and the one that came in lookAhead_ frames ago goes out.
        pos_ = (pos_ + 1) % ring;
        for (int c = 0; c < 2; ++c) {
            const float s = std::clamp(delayed_[2 * pos_ + c] * gain, -kCeiling, kCeiling);
            out[2 * f + c] = static_cast<std::int16_t>(std::lround(s * kFullScale));
        }
    }
}

}  // namespace throng
