/*
 * Checks the motion functions as plain functions of their arguments: a state name gives a pose,
 * and a seed, particle index and age give an offset and alpha. The particle tests sample chosen
 * ages directly instead of stepping a simulation. They mostly assert bounds and averages over the
 * whole set, so the motion can be retuned within those limits.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Motion.h"

namespace throng::test {
namespace {

TEST(MotionTest, AnimatorStatesNameTheirPosesAndAnythingElseStandsIdle) {
    const std::pair<const char*, Pose> cases[] = {{"Idle", Pose::Idle},  {"Walking", Pose::Walking},
                                                  {"Win", Pose::Win},    {"Defeat", Pose::Defeat},
                                                  {"Dance", Pose::Idle}, {"", Pose::Idle}};
    for (const auto& [state, pose] : cases) EXPECT_EQ(poseOf(state), pose) << state;
}

TEST(MotionTest, ABurstFliesOutFromItsOriginAndIsGoneByItsEnd) {
    float spread = 0;
    int above = 0;
    for (int i = 0; i < kBurstParticles; ++i) {
        const Particle start = burstParticle(7, i, 0.0f);
        EXPECT_NEAR(glm::length(start.offset), 0.0f, 1e-6f);
        EXPECT_GT(start.alpha, 0.9f);
        const Particle mid = burstParticle(7, i, 0.3f);
        spread += glm::length(mid.offset);
        if (mid.offset.y > 0) ++above;
        EXPECT_GT(mid.alpha, 0.0f);
        EXPECT_LT(mid.alpha, 1.0f);
        // Exact zero, not nearly zero: the fade has to reach its end at kBurstDuration itself, for
        // every particle.
        EXPECT_EQ(burstParticle(7, i, kBurstDuration).alpha, 0.0f);
    }
    // Out by most of a unit on average, mostly upwards.
    EXPECT_GT(spread / kBurstParticles, 0.6f);
    EXPECT_GT(above, kBurstParticles / 2);
}

TEST(MotionTest, TheSameSeedGivesTheSamePathsAndAnotherSeedOthers) {
    int differ = 0;
    for (int i = 0; i < kBurstParticles; ++i) {
        // Compared without a tolerance, so a result may not depend on earlier calls, as it would
        // with a shared random generator.
        EXPECT_EQ(burstParticle(11, i, 0.4f).offset, burstParticle(11, i, 0.4f).offset);
        if (glm::length(burstParticle(11, i, 0.4f).offset - burstParticle(12, i, 0.4f).offset) > 0.05f) ++differ;
    }
    EXPECT_GT(differ, kBurstParticles * 3 / 4);
}

TEST(MotionTest, ConfettiKeepsFallingInsideItsBox) {
    for (float age : {0.5f, 3.0f, 40.0f}) {
        float meanY = 0;
        for (int i = 0; i < kConfettiFlakes; ++i) {
            const Particle p = confettiFlake(3, i, age);
            EXPECT_GT(p.alpha, 0.0f);
            EXPECT_LE(std::abs(p.offset.x), 0.5f * kConfettiWidth + 0.5f);
            // The same bound holds at age 40, so a flake has to wrap round rather than fall
            // without end.
            EXPECT_LE(std::abs(p.offset.y), 3.6f);
            meanY += p.offset.y;
            // Falling: a moment later it is lower, unless it just looped to the top.
            const Particle later = confettiFlake(3, i, age + 0.05f);
            // A flake that wraps within the 0.05 step passes only if it reappears above 3.0, near
            // the 3.6 limit.
            EXPECT_TRUE(later.offset.y < p.offset.y || later.offset.y > 3.0f) << i << " at " << age;
        }
        // Spread over the box, not bunched at one end.
        EXPECT_LT(std::abs(meanY / kConfettiFlakes), 1.2f) << age;
    }
}

}  // namespace
}  // namespace throng::test
