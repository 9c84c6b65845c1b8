// The one-shot mix, pulled straight from the mixer as the output would pull
// it: overlapping sounds add up, and a burst of many is limited, not clipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio/Mixer.h"

namespace throng::test {
namespace {

constexpr int kRate = 44100;

// A falling blip like the game's pop: a sine swept from 900 to 250 Hz over
// 70 ms, with `peak` as its loudest sample (fraction of full scale).
std::shared_ptr<const Mixer::Samples> blip(float peak) {
    const int frames = kRate * 70 / 1000;
    auto s = std::make_shared<Mixer::Samples>(2 * frames);
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        const double f = 900.0 - 650.0 * i / frames;
        phase += 2 * M_PI * f / kRate;
        const double fade = std::min(1.0, (frames - i) / (0.3 * frames));
        const auto v = static_cast<std::int16_t>(std::lround(peak * 32767 * std::sin(phase) * fade));
        (*s)[2 * i] = (*s)[2 * i + 1] = v;
    }
    return s;
}

// The next `frames` of the mix, left channel only (the clips are the same on both).
std::vector<int> pull(Mixer& m, std::size_t frames) {
    std::vector<std::int16_t> buffer(2 * frames);
    m.mix(buffer.data(), frames);
    std::vector<int> left(frames);
    for (std::size_t i = 0; i < frames; ++i) left[i] = buffer[2 * i];
    return left;
}

int loudest(const std::vector<int>& s) {
    int most = 0;
    for (int v : s) most = std::max(most, std::abs(v));
    return most;
}

const int kCeilingSample = static_cast<int>(std::lround(Mixer::kCeiling * 32768));

TEST(Mixer, ABurstOfOneShotsIsLimitedUnderFullScaleAndStaysLoud) {
    const struct {
        int copies;
        bool exact;  // the plain sum, since it stays under the ceiling
    } cases[] = {{1, true}, {2, false}, {26, false}};
    const auto clip = blip(0.8f);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.copies) + " copies at once");
        Mixer m(kRate, 32);
        for (int i = 0; i < c.copies; ++i) ASSERT_TRUE(m.play(clip));
        const auto out = pull(m, clip->size() / 2 + m.lookAheadFrames() + 64);
        EXPECT_LE(loudest(out), kCeilingSample) << "nothing reaches full scale";
        EXPECT_GT(loudest(out), 0.8 * 32767 * 0.95) << "the burst is not made quiet";
        if (c.exact) {
            for (std::size_t i = 0; i < clip->size() / 2; ++i)
                ASSERT_EQ(out[i + m.lookAheadFrames()], (*clip)[2 * i]) << "frame " << i;
        }
        // A clipped sum sits flat at the ceiling for long runs; a limited one
        // only touches it.
        int flat = 0, longest = 0;
        for (std::size_t i = 1; i < out.size(); ++i) {
            flat = std::abs(out[i]) >= kCeilingSample - 1 && out[i] == out[i - 1] ? flat + 1 : 0;
            longest = std::max(longest, flat);
        }
        EXPECT_LT(longest, 3);
        EXPECT_EQ(m.voices(), 0);
    }
}

TEST(Mixer, QuietOneShotsOverlapAsTheirPlainSumEvenAfterABurst) {
    Mixer m(kRate, 32);
    const auto loud = blip(0.8f);
    for (int i = 0; i < 26; ++i) m.play(loud);
    pull(m, kRate / 10);  // the burst, and a little more than its release

    const auto quiet = blip(0.3f);
    const std::size_t frames = quiet->size() / 2, offset = 500;
    m.play(quiet);
    auto out = pull(m, offset);
    m.play(quiet);
    EXPECT_EQ(m.voices(), 2);
    const auto rest = pull(m, frames + m.lookAheadFrames());
    out.insert(out.end(), rest.begin(), rest.end());
    for (std::size_t i = 0; i < frames + offset - m.lookAheadFrames(); ++i) {
        const int first = i < frames ? (*quiet)[2 * i] : 0;
        const int second = i >= offset && i - offset < frames ? (*quiet)[2 * (i - offset)] : 0;
        ASSERT_NEAR(out[i + m.lookAheadFrames()], first + second, 1) << "frame " << i;
    }
}

TEST(Mixer, VoicesEndWithTheirClipOrWithTheirOwnerAndBusyOnesAreNotCutOff) {
    Mixer m(kRate, 2);
    const auto clip = blip(0.3f);
    int a = 0, b = 0;
    EXPECT_TRUE(m.play(clip, &a));
    EXPECT_TRUE(m.play(clip, &b));
    EXPECT_FALSE(m.play(clip, &b)) << "every voice busy: the new one is dropped";
    EXPECT_EQ(m.voices(), 2);
    m.stop(&a);
    EXPECT_EQ(m.voices(), 1);
    pull(m, clip->size() / 2);
    EXPECT_EQ(m.voices(), 0);
}

}  // namespace
}  // namespace throng::test
