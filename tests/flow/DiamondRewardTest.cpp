// The reward of a won level and its payout into the saved total: flying
// diamonds up to 50, the rest at once, each landing counted once.

#include <gtest/gtest.h>

#include <limits>

#include "flow/CoinMovingUi.h"
#include "flow/DiamondRewardSystem.h"
#include "flow/FlowGame.h"
#include "flow/HapticManager.h"
#include "level_objects/DiamondsInLevelManager.h"
#include "level_objects/LevelRewardManager.h"

namespace throng::test {
namespace {

// A win screen built in code: the reward panel, its button, the total's
// counter 300 units up, and the flying diamond kept as a template beside them.
struct RewardScreen {
    // The order of these members matters: each reference is initialised from the ones above it, so
    // the world comes first and the screen and panel come before their children.
    World world;
    Object& screen = world.createObject("Screen");
    Object& panel = world.createObject("Panel", &screen);
    Object& next = world.createObject("Next", &screen);
    Object& collected = world.createObject("Collected", &panel);
    Object& counter = world.createObject("Counter", &screen);
    Object& flying = world.createObject("Flying", &screen);
    DiamondRewardSystem& reward = screen.addComponent<DiamondRewardSystem>();

    // With the defaults a diamond waits 0.05 s and then covers about 300 units at 3000 a second,
    // roughly 0.1 s. All of them are therefore down well within the 30 frames (0.5 s) that the
    // payout tests run.
    explicit RewardScreen(float speed = 3000, float delay = 0.05f) {
        world.createObject("Haptics").addComponent<HapticManager>();
        counter.setLocalPosition(Vec3(0, 300, 0));
        auto& coin = flying.addComponent<CoinMovingUi>();
        coin.toTransform = &counter;
        coin.speed = speed;
        coin.delay = delay;
        // Marked only after its component is filled in. The clones take their target, speed and
        // delay from it, and inFlight() leaves it out of the count by this flag.
        flying.setTemplate(true);
        reward.flyingDiamond.object = &flying;
        reward.panel = &panel;
        reward.nextButton = &next;
        reward.diamondCollectedText = &collected.addComponent<UiText>();
        reward.totalDiamondsText = &counter.addComponent<UiText>();
        reward.coinMin = -30;
        reward.coinMax = 30;
    }
    // Counts the live copies by adding up true and false. Destroyed objects are tested for
    // explicitly, so one that is still listed among the children is not taken for a diamond in the
    // air.
    int inFlight() const {
        int n = 0;
        for (const Object* o : screen.children())
            n += o->getComponent<CoinMovingUi>() && !o->isTemplate() && !o->isDestroyed();
        return n;
    }
    int saved() { return SettingsStore::of(world).getInt("DIAMONDS"); }
};

// The two parts add up to the amount. For 120, 50 fly and 70 are paid at once.
struct PayoutCase {
    int amount;
    int flying;
    int atOnce;
};
void PrintTo(const PayoutCase& c, std::ostream* os) { *os << c.amount << " diamonds"; }

class Payout : public ::testing::TestWithParam<PayoutCase> {};

TEST_P(Payout, FliesAtMostFiftyPaysTheRestAtOnceAndSavesEveryLanding) {
    const PayoutCase& c = GetParam();
    RewardScreen s;
    SettingsStore::of(s.world).setInt("DIAMONDS", 10);
    // The payout is called inside frame 1, so the checks after that single frame see the copies
    // before their 0.05 s delay is over and before one of them has landed.
    atFrame(s.world, 1, [&] { s.reward.spawnDiamonds(c.amount); });
    s.world.runFrame(kFrameDt);
    EXPECT_EQ(s.inFlight(), c.flying);
    // Only the part that does not fly is saved by now. With 10 saved and 120 paid out the total
    // reads 80 here, and 130 once the 50 flying diamonds have landed.
    EXPECT_EQ(s.saved(), 10 + c.atOnce);
    EXPECT_FALSE(s.panel.activeSelf());
    EXPECT_FALSE(s.next.activeSelf());
    EXPECT_EQ(callsOf(s.world, "haptics", "soft").size(), 1u);
    for (const Object* o : s.screen.children())
        if (!o->isTemplate() && o->getComponent<CoinMovingUi>()) {
            // The copies have not moved yet, so this is the random spread itself, held to the
            // coinMin and coinMax of -30 and 30 on x and y and to none on z.
            const Vec3 p = o->position();
            EXPECT_LE(std::abs(p.x), 30.0f);
            EXPECT_LE(std::abs(p.y), 30.0f);
            EXPECT_EQ(p.z, 0.0f);
        }

    stepFrames(s.world, 30);
    EXPECT_EQ(s.inFlight(), 0);
    EXPECT_EQ(s.saved(), 10 + c.amount);
    // One light tap for each landing. The part paid at once gives none, so for 120 there are 50
    // taps and not 120.
    EXPECT_EQ(callsOf(s.world, "haptics", "light").size(), static_cast<std::size_t>(c.flying));
    EXPECT_EQ(s.counter.getComponent<UiText>()->text, std::to_string(10 + c.amount))
        << "the counter shows the saved total";
}

INSTANTIATE_TEST_SUITE_P(DiamondReward, Payout,
                         ::testing::Values(PayoutCase{0, 0, 0}, PayoutCase{50, 50, 0}, PayoutCase{51, 50, 1},
                                           PayoutCase{120, 50, 70}));

// The total stops at the 32-bit top instead of wrapping negative.
TEST(DiamondReward, APayoutNearTheTopStopsTheTotalThere) {
    constexpr int top = std::numeric_limits<int>::max();
    // The first value leaves room for 47, so the 70 paid at once already pass the top. The second
    // leaves room for one, and the third starts at the top, where each further landing must leave
    // the total alone.
    for (const int before : {2147483600, top - 1, top}) {
        SCOPED_TRACE(before);
        RewardScreen s;
        SettingsStore::of(s.world).setInt("DIAMONDS", before);
        atFrame(s.world, 1, [&] { s.reward.spawnDiamonds(120); });
        stepFrames(s.world, 31);
        EXPECT_EQ(s.inFlight(), 0);
        EXPECT_EQ(s.saved(), top);
        EXPECT_EQ(s.counter.getComponent<UiText>()->text, "2147483647");
    }
}

TEST(DiamondReward, IsTheLevelsDiamondsTimesTheStairReached) {
    struct Case {
        int collected;
        int multiplier;  // 0: no stair reached
        const char* shown;
    };
    // With 5 collected and no stair reached the multiplier is never set, and the reward is the
    // plain count, "+5", not zero.
    for (const Case& c : {Case{0, 4, "+0"}, Case{8, 3, "+24"}, Case{5, 0, "+5"}}) {
        RewardScreen s;
        Object& level = s.world.createObject("Level");
        auto& diamonds = level.addComponent<DiamondsInLevelManager>();
        auto& stairs = level.addComponent<LevelRewardManager>();
        for (int i = 0; i < c.collected; ++i) diamonds.increaseTheDiamondCount();
        if (c.multiplier) stairs.setTheCurrentMultiplayerValue(c.multiplier, false);
        s.reward.setTheDiamondsAmount();
        EXPECT_EQ(s.reward.returnTheDiamonds(), c.collected * (c.multiplier ? c.multiplier : 1));
        EXPECT_EQ(s.collected.getComponent<UiText>()->text, c.shown);
        EXPECT_EQ(s.saved(), 0) << "showing the reward saves nothing";
    }
}

TEST(DiamondReward, ADiamondWithinFiveUnitsLandsAtOnceAndAFartherOneWaitsForItsDelay) {
    RewardScreen s(/*speed*/ 100, /*delay*/ 0.5f);
    // The diamonds are held by Ref because landing destroys them, and the Ref then tests false. At
    // 295.5 this one is 4.5 units below the counter at 300, inside the landing distance of 5.
    Ref<Object> near = &s.world.clone(s.flying, &s.screen);
    near->setPosition(Vec3(0, 295.5f, 0));
    Ref<Object> far = &s.world.clone(s.flying, &s.screen);
    // This one is 50 units away. At 100 units a second it needs 0.45 s of flight to come within 5
    // units, on top of its 0.5 s delay.
    far->setPosition(Vec3(0, 250, 0));
    s.world.runFrame(kFrameDt);
    // The near diamond is saved and gone after one frame, although its delay is 0.5 s too: the
    // distance counts before the delay does.
    EXPECT_EQ(s.saved(), 1);
    EXPECT_FALSE(near);

    stepFrames(s.world, 28);  // to 0.48 s
    ASSERT_TRUE(far);
    EXPECT_FLOAT_EQ(far->position().y, 250.0f) << "not before its delay";
    EXPECT_EQ(s.saved(), 1);
    stepFrames(s.world, 30);  // 0.5 s more flies 45 of its 50 units
    EXPECT_EQ(s.saved(), 2);
    EXPECT_FALSE(far);
}

}  // namespace
}  // namespace throng::test
