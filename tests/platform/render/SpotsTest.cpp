// Particle effects age from the frame the renderer first sees them live,
// and one not seen for a frame (hidden, ended) starts over when it shows
// again.

#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/render/Motion.h"
#include "platform/render/Spots.h"

namespace throng::test {
namespace {

// One frame of the pass at `time`, showing `o` as `kind` when it is given.
std::vector<Spot> frame(EffectSpots& effects, double time, Object* o, EffectKind kind = EffectKind::Burst) {
    std::vector<Spot> spots;
    effects.begin(time);
    if (o) effects.add(*o, kind, {1, 0, 0, 1}, spots);
    effects.endFrame();
    return spots;
}

TEST(EffectSpots, ABurstFlashesFromItsFirstFrameAndStartsOverAfterAFrameUnseen) {
    World world;
    Object& o = world.createObject("Burst");
    o.setLocalPosition({2, 1, 3});
    EffectSpots effects;

    const std::vector<Spot> first = frame(effects, 5.0, &o);
    ASSERT_FALSE(first.empty());
    // The flash: at the origin, half size 0.5 at age 0, white mixed with the colour.
    const Spot& flash = first[0];
    EXPECT_FLOAT_EQ(flash.centre[0], 2);
    EXPECT_FLOAT_EQ(flash.centre[2], 3);
    EXPECT_FLOAT_EQ(flash.centre[3], 0.5f);
    EXPECT_FLOAT_EQ(flash.color[0], 1.0f);
    EXPECT_FLOAT_EQ(flash.color[1], 0.6f);
    EXPECT_EQ(first.size(), 1u + kBurstParticles);

    // 0.1 s on the flash has grown (0.5 + 0.9 * 0.1 / 0.25).
    EXPECT_FLOAT_EQ(frame(effects, 5.1, &o)[0].centre[3], 0.86f);
    // Past the flash and the spray, nothing is left.
    EXPECT_TRUE(frame(effects, 5.0 + kBurstDuration + 0.01, &o).empty());

    // Unseen for a frame, it is forgotten: shown again, it is new.
    EXPECT_TRUE(frame(effects, 6.5, nullptr).empty());
    const std::vector<Spot> again = frame(effects, 6.6, &o);
    ASSERT_FALSE(again.empty());
    EXPECT_FLOAT_EQ(again[0].centre[3], 0.5f);
}

TEST(EffectSpots, ConfettiIsFlakesOnlyAndKeepsFallingWhileShown) {
    World world;
    Object& o = world.createObject("Confetti");
    EffectSpots effects;
    for (double t : {0.0, 1.0, 20.0}) {
        SCOPED_TRACE(t);
        const std::vector<Spot> spots = frame(effects, t, &o, EffectKind::Confetti);
        EXPECT_EQ(spots.size(), static_cast<std::size_t>(kConfettiFlakes));
        for (const Spot& spot : spots) EXPECT_EQ(spot.params[0], 2.0f);
    }
}

}  // namespace
}  // namespace throng::test
