// Towers of several sizes walked up level 1's own stairs (the shipped scene
// file, its cutters and its physics). Cutters take runners off the bottom of
// the tower; when it runs out, the leader comes down onto the step it is
// over, and the last step it touched sets the reward. Runners cut off the
// tower fall onto the steps below them and never hold the leader up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "crowd/FormationManager.h"
#include "level_objects/EndingLine.h"
#include "level_objects/LevelRewardManager.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneLoader.h"
#include "run/CustomSplineFollower.h"
#include "run/PlayerMovement.h"
#include "support/Frames.h"

namespace throng::test {
namespace {

// Level 1's ending as its scene lays it out: step k (1 to 10) is 3 deep,
// centred at z 180.5 + 3k, its top 0.25k high; the podium, 6 deep at z 215,
// is 3 high.
struct Surface {
    float top;
    int step;  // 1 to 10, 11 for the podium, 0 for the ground
};
Surface highestUnder(float z, float reach) {
    Surface s{0.0f, 0};
    for (int k = 1; k <= 10; ++k)
        if (std::fabs(z - (180.5f + 3.0f * static_cast<float>(k))) <= 1.5f + reach)
            s = {0.25f * static_cast<float>(k), k};
    if (std::fabs(z - 215.0f) <= 3.0f + reach) s = {3.0f, 11};
    return s;
}
constexpr float kRadius = 0.5f;  // the leader's and each runner's sphere

struct StairRun {
    int reward = 0;
    bool onPodium = false;
    Vec3 leader{0.0f};
    std::vector<Vec3> cutRunners;  // where they ended
};

// Level 1 with a crowd of `towerSize`, the leader just short of the ending
// line, which it then crosses; played until the level is won and 3 s more.
StairRun climb(int towerSize) {
    World world;
    Assets assets{THRONG_TEST_ASSETS};
    SceneLoader loader{world, assets};
    loader.loadReplacing("scenes/level1.json");
    stepFrames(world, 2);

    Object& crowdRoot = *world.find("Track/Follower/Leader/PlayerCrowd");
    while (static_cast<int>(crowdRoot.childCount()) < towerSize) world.clone(*crowdRoot.child(0), &crowdRoot);
    // On the track's last straight (+z), bound for its last sample, as a run
    // gets there.
    Object& follower = *world.find("Track/Follower");
    follower.setPosition(Vec3(0, 0, 177.3f));
    follower.setRotation(Quat(1, 0, 0, 0));
    auto& track = *follower.getComponent<CustomSplineFollower>();
    LoadContext none;
    track.type().findField("currentIndex")->load(track, static_cast<int>(track.points().size()) - 1, none);
    stepFrames(world, 10);  // the ring closes round the leader

    Object& leader = *world.find("Track/Follower/Leader");
    std::vector<Ref<Object>> runners;
    for (std::size_t i = 0; i < crowdRoot.childCount(); ++i) runners.emplace_back(crowdRoot.child(i));
    World::triggerEnter(*world.find("Ending/EndingLine")->getComponent<EndingLine>(),
                        *leader.getComponent<SphereCollider>());

    const auto& crowd = *crowdRoot.getComponent<FormationManager>();
    const auto& movement = *leader.getComponent<PlayerMovement>();
    int left = -1;
    for (int f = 0; f < 60 * 30 && left != 0; ++f) {
        world.runFrame(kFrameDt);
        if (left < 0 && (crowd.retunrnTheSize() == 0 || movement.won())) left = 3 * 60;
        if (left > 0) --left;
    }
    EXPECT_EQ(left, 0) << "the level was not won";

    StairRun run;
    run.reward = LevelRewardManager::instance(world)->returnCurrentX();
    run.onPodium = movement.won();
    run.leader = leader.position();
    for (const auto& r : runners)
        if (r && !r->parent()) run.cutRunners.push_back(r->position());
    return run;
}

TEST(Level1Stairs, ATowerRunsOutOnAStepTheLeaderStandsOnAndItsCutRunnersLieOnTheSteps) {
    const struct {
        int size;
        int reward;
        bool onPodium;
    } cases[] = {
        {1, 1, false}, {3, 2, false}, {5, 2, false}, {8, 3, false}, {12, 5, false}, {20, 8, false}, {30, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "a tower of " << c.size);
        const StairRun run = climb(c.size);
        EXPECT_EQ(run.reward, c.reward);
        EXPECT_EQ(run.onPodium, c.onPodium);

        // Every runner the tower lost was cut off it: all of them, unless it
        // reached the podium.
        const int kept = c.size - static_cast<int>(run.cutRunners.size());
        EXPECT_EQ(kept > 0, c.onPodium) << kept << " runners kept";

        // Nothing holds the leader above what it stands on (the tower left,
        // if any, one unit a runner), and what it stands on is the step
        // whose multiplier it was given.
        const Surface under = highestUnder(run.leader.z, kRadius);
        const float standsAt = under.top + static_cast<float>(kept);
        EXPECT_LE(run.leader.y, standsAt + 0.05f) << "held up above step " << under.step;
        EXPECT_GE(run.leader.y, standsAt - 0.35f) << "sunk into step " << under.step;
        if (!c.onPodium) {
            EXPECT_EQ(under.step, run.reward);
        }

        // The cut runners lie on the stairs; none hangs in the air.
        for (const Vec3& p : run.cutRunners) {
            const Surface below = highestUnder(p.z, kRadius);
            EXPECT_LE(p.y, below.top + kRadius + 0.05f)
                << "a cut runner hangs at " << p.y << " over step " << below.step;
            EXPECT_GE(p.y, below.top) << "a cut runner fell into step " << below.step;
        }
    }
}

}  // namespace
}  // namespace throng::test
