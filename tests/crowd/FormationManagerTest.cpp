#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "level_objects/EndingLine.h"
#include "run/CameraFollow.h"
#include "run/PlayerMovement.h"
#include "support/CrowdRig.h"
#include "support/Frames.h"
#include "support/LeaderRig.h"
#include "support/MathMatchers.h"

namespace throng::test {
namespace {

// A level cut down to what a crowd needs: the leader on its follower, the
// crowd with its own character animator and count label, an ending line, a
// runner template and the camera's confetti. The player's crowd sits under
// the leader; an opponent's under an object of its own.
struct CrowdLevel {
    bool isPlayer = true;
    int members = 0;
    float crowdPerMeter = 10;
    float editorRadius = 1.5f;
    float leaderHeight = 2;
};

struct Level {
    explicit Level(const CrowdLevel& c) {
        Object& templates = world.createObject("Templates");
        Object& runner = world.createObject("Runner", &templates);
        runner.setTemplate(true);
        runner.setLocalPosition(Vec3(0, 0, 1));
        Object& lineObject = world.createObject("Line");
        lineObject.setLocalPosition(Vec3(0, 0, 40));
        line = &lineObject.addComponent<EndingLine>();
        lineObject.addComponent<BoxCollider>().isTrigger = true;
        LeaderRig leaderRig = makeLeaderRig(world);
        leaderRig.followerObject.setLocalPosition(Vec3(0, c.leaderHeight, 0));
        Object& leaderObject = leaderRig.leader;
        movement = &leaderRig.movement;
        leaderSphere = &leaderObject.addComponent<SphereCollider>();
        const CrowdSpec crowdSpec{.isPlayer = c.isPlayer,
                                  .members = c.members,
                                  .crowdPerMeter = c.crowdPerMeter,
                                  .sphereRadius = c.editorRadius,
                                  .ring = true,
                                  .runner = &runner,
                                  .counted = true};
        if (c.isPlayer) rig.emplace(makeCrowd(world, &leaderObject, crowdSpec));
        Object& camera = world.createObject("Camera");
        Object& confetti = world.createObject("Confetti", &camera);
        confetti.setActive(false);
        camera.addComponent<CameraFollow>().confetti = confetti;
        if (!c.isPlayer) {
            Object& opponent = world.createObject("Opponent");
            opponent.setLocalPosition(Vec3(0, 0, 20));
            rig.emplace(makeCrowd(world, &opponent, crowdSpec));
        }
    }

    World world;
    EndingLine* line = nullptr;
    PlayerMovement* movement = nullptr;
    SphereCollider* leaderSphere = nullptr;
    std::optional<CrowdRig> rig;
    FormationManager& crowd() { return rig->manager; }
    Object& root() { return rig->root; }
    PlayerMovement& leader() { return *movement; }
    Object& character() { return rig->character->object(); }
    std::size_t size() { return rig->size(); }

    void crossLine() { World::triggerEnter(*line, *leaderSphere); }
    // Calls into the outcome screens, in order.
    std::vector<std::string> screens() {
        std::vector<std::string> out;
        for (const auto& r : world.calls().records())
            if (r.facility == "screens") out.push_back(r.call);
        return out;
    }
    std::vector<std::string> crowdAnimations() { return animationRequests(world, character()); }
};

// The frames in which a facility call was recorded.
std::vector<int64_t> framesOf(World& world, const std::string& facility, const std::string& call) {
    std::vector<int64_t> out;
    for (const auto& r : world.calls().records())
        if (r.facility == facility && r.call == call) out.push_back(r.frame);
    return out;
}

constexpr int kFramesPerSecond = 60;

TEST(CrowdGain, AddsOneRunnerEveryFifthOfTheHalfSecondAndTakesNoOtherGainUntilItEnds) {
    Level level({.members = 0});
    // Requested inside frame 1; 0.1 s is six frames.
    atFrame(level.world, 1, [&] { level.crowd().spawnXNumberOfCrowd(5); });
    atFrame(level.world, 1 + 48, [&] { level.crowd().spawnXNumberOfCrowd(5); });  // 0.8 s: dropped
    std::vector<int64_t> grewAt;
    std::size_t last = 0;
    bool expandingAt1s = false, expandingAt11s = true;
    for (int f = 1; f <= 1 + 66; ++f) {
        level.world.runFrame(kFrameDt);
        if (level.size() != last) grewAt.push_back(f);
        last = level.size();
        if (f == 1 + 65) expandingAt1s = level.crowd().checkIfExpanding();
        if (f == 1 + 66) expandingAt11s = level.crowd().checkIfExpanding();
    }
    EXPECT_EQ(grewAt, (std::vector<int64_t>{7, 13, 19, 25, 31}));
    EXPECT_EQ(level.size(), 5u);
    EXPECT_TRUE(expandingAt1s);
    EXPECT_FALSE(expandingAt11s);
    // The clone is a runner of the template, taken last among the children.
    EXPECT_EQ(level.root().child(4)->name(), "Runner");

    // 1.2 s after the first request: carried out.
    atFrame(level.world, 1 + 72, [&] { level.crowd().spawnXNumberOfCrowd(2); });
    stepFrames(level.world, (1 + 72 + 30) - (1 + 66));
    EXPECT_EQ(level.size(), 7u);
}

// However many runners a gate moves, they come or go within half a second of
// the request, and the crowd takes the next request of that kind 1.1 s after it.
TEST(CrowdGatesOfAnySize, KeepTheirHalfSecondAndTheirOnePointOneSeconds) {
    struct Case {
        int value;           // a gain when positive, a loss when negative
        int64_t lastChange;  // frames after the request
        int64_t free;        // the first frame after it in which the crowd is free again
    };
    const Case cases[] = {
        {5, 30, 66}, {20, 30, 66}, {-20, 29, 66},  // a loss takes its first runner at once, its last after 19 waits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "gate " << c.value);
        Level level({.members = 25});
        FormationManager& crowd = level.crowd();
        auto busy = [&] {
            if (c.value > 0) return crowd.checkIfExpanding();
            return !crowd.type().findField("canDestroy")->dump(crowd, DumpContext{}).get<bool>();
        };
        const int64_t request = 1;
        atFrame(level.world, request, [&] {
            if (c.value > 0)
                crowd.spawnXNumberOfCrowd(c.value);
            else
                crowd.destroyXNumberOfCrowd(-c.value);
        });
        int64_t lastChange = -1, free = -1;
        std::size_t size = level.size();
        for (int64_t f = 1; f <= request + 90 && free < 0; ++f) {
            level.world.runFrame(kFrameDt);
            if (level.size() != size) lastChange = f - request;
            size = level.size();
            if (f > request && !busy()) free = f - request;
        }
        EXPECT_EQ(static_cast<int>(level.size()), 25 + c.value);
        EXPECT_EQ(lastChange, c.lastChange);
        EXPECT_EQ(free, c.free);
    }
}

TEST(CrowdLoss, TakesTheFirstRunnerAtOnceAndLosesTheLevelInTheFirstEmptyFrame) {
    Level level({.members = 0});
    level.leader().continueMoving();
    // A gain of 2 completes first: the crowd can now lose.
    level.crowd().spawnXNumberOfCrowd(2);
    stepFrames(level.world, 70);
    ASSERT_EQ(level.size(), 2u);
    Object* second = level.root().child(1);

    const int64_t request = level.world.frameCount() + 1;
    atFrame(level.world, request, [&] { level.crowd().destroyXNumberOfCrowd(3); });
    level.world.runFrame(kFrameDt);
    EXPECT_EQ(level.size(), 1u);
    EXPECT_EQ(level.root().child(0), second) << "the oldest runner goes first";
    // 0.5 / 3 s later, ten frames: the second one.
    stepFrames(level.world, 9);
    EXPECT_EQ(level.size(), 1u);
    level.world.runFrame(kFrameDt);
    EXPECT_EQ(level.size(), 0u);
    EXPECT_TRUE(level.screens().empty());

    level.world.runFrame(kFrameDt);
    EXPECT_EQ(framesOf(level.world, "screens", "onLoosingGame"), (std::vector<int64_t>{request + 11}));
    EXPECT_TRUE(level.crowd().returnIsDead());
    EXPECT_FALSE(level.leader().isMoving());
    EXPECT_EQ(level.crowdAnimations(), (std::vector<std::string>{"Defeat"}));

    stepFrames(level.world, kFramesPerSecond);
    EXPECT_EQ(level.screens(), (std::vector<std::string>{"onLoosingGame"})) << "lost once";
}

// Requests that must change nothing: after `prepare` has run (and its frames
// have passed), a gain of 2 and a loss of 1 leave the crowd as it was.
TEST(CrowdRequests, AreDroppedWhileBusyWonOrDeadAndGainsSkipOpponents) {
    struct Case {
        const char* name;
        CrowdLevel level;
        std::function<void(Level&)> prepare;
        bool tryGain, tryLoss;
    };
    const auto emptyThenAttachOne = [](Level& l) {
        stepFrames(l.world, 2);
        l.world.createObject("Member", &l.root());
    };
    const Case cases[] = {
        {"loss while a loss runs",
         {.members = 5},
         [](Level& l) {
             l.crowd().destroyXNumberOfCrowd(1);
             stepFrames(l.world, kFramesPerSecond / 2);  // 0.5 s later
         },
         false,
         true},
        {"gain on an opponent", {.isPlayer = false, .members = 3}, [](Level&) {}, true, false},
        {"won",
         {.members = 0},
         [&](Level& l) {
             l.crossLine();
             emptyThenAttachOne(l);
         },
         true,
         true},
        {"lost",
         {.members = 1},
         [&](Level& l) {
             l.crowd().spawnXNumberOfCrowd(0);  // a completed gain, adding nobody
             stepFrames(l.world, 40);
             l.world.destroy(*l.root().child(0));
             emptyThenAttachOne(l);
         },
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Level level(c.level);
        stepFrames(level.world, 1);
        c.prepare(level);
        const std::size_t before = level.size();
        const auto screensBefore = level.screens();
        const bool busyBefore = level.crowd().checkIfExpanding();
        if (c.tryGain) {
            level.crowd().spawnXNumberOfCrowd(2);
            EXPECT_FALSE(level.crowd().checkIfExpanding());
        }
        if (c.tryLoss) level.crowd().destroyXNumberOfCrowd(1);
        stepFrames(level.world, 80);
        EXPECT_EQ(level.size(), before);
        EXPECT_FALSE(busyBefore);
        EXPECT_EQ(level.screens(), screensBefore);
    }
}

TEST(CrowdSize, SizesTheColliderAndTheRingToTheCountAndShowsIt) {
    // 10 runners per metre, made with a radius of 1.5.
    const struct {
        const char* name;
        bool isPlayer;
        int members;
        float radius;
        const char* label;
    } cases[] = {
        {"player below the made size keeps it", true, 5, 1.5f, "5"},
        {"player above it grows", true, 20, 2.0f, "20"},
        {"opponent follows its count down", false, 5, 0.5f, "5"},
        {"empty crowd keeps its radius", false, 0, 1.5f, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Level level({.isPlayer = c.isPlayer, .members = c.members});
        stepFrames(level.world, 2);
        EXPECT_FLOAT_EQ(level.root().getComponent<SphereCollider>()->radius, c.radius);
        EXPECT_EQ(level.rig->counter->text, c.label);
        EXPECT_EQ(level.crowd().retunrnTheSize(), c.members);
        if (c.members > 0) {
            EXPECT_NEAR(glm::length(level.root().child(0)->localPosition()), c.radius, 1e-4) << "the ring's radius";
        }
    }
}

TEST(CrowdOutcome, IsDecidedByTheLineAndByWhetherAGainHasCompleted) {
    const struct {
        const char* name;
        bool isPlayer, gainDone, lineCrossed;
        std::vector<std::string> screens, animations;
        bool dead, leaderMoving, confetti;
    } cases[] = {
        {"player empty before any gain", true, false, false, {}, {}, false, true, false},
        {"player emptied before the line", true, true, false, {"onLoosingGame"}, {"Defeat"}, true, false, false},
        {"player emptied after the line", true, true, true, {"onWinningGame"}, {"Win"}, false, false, true},
        {"player empty after the line without a gain",
         true,
         false,
         true,
         {"onWinningGame"},
         {"Win"},
         false,
         false,
         true},
        {"opponent emptied", false, false, false, {}, {"Defeat"}, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Level level({.isPlayer = c.isPlayer, .members = 1});
        if (c.gainDone) {
            level.crowd().spawnXNumberOfCrowd(0);
            stepFrames(level.world, 40);
        }
        if (c.lineCrossed) level.crossLine();
        // Walking on, as over the stairs or along the track.
        level.leader().continueMoving();
        level.world.destroy(*level.root().child(0));
        stepFrames(level.world, 2 * kFramesPerSecond);
        EXPECT_EQ(level.screens(), c.screens);
        EXPECT_EQ(level.crowdAnimations(), c.animations);
        EXPECT_EQ(level.crowd().returnIsDead(), c.dead);
        EXPECT_EQ(level.leader().isMoving(), c.leaderMoving);
        EXPECT_EQ(level.world.find("Camera/Confetti")->activeSelf(), c.confetti);
    }
}

// The leader crosses the line in frame `line`, stops and has the tower
// built under it.
struct Tower {
    explicit Tower(int members) : level({.members = members, .leaderHeight = 2}) {
        stepFrames(level.world, 2);  // the ring has laid the runners out
        line = level.world.frameCount() + 1;
        atFrame(level.world, line, [this] { level.crossLine(); });
    }
    Level level;
    int64_t line = 0;
    // Frames after the line at which the crowd's character was asked to walk.
    std::vector<int64_t> walkedAt() {
        std::vector<int64_t> out;
        for (const auto& r : level.world.calls().records())
            if (r.facility == "animation" && r.call == "Walking" && r.target == level.world.pathOf(level.character()))
                out.push_back(r.frame - line);
        return out;
    }
};

TEST(EndingTower, StacksEachRunnerAtTheBottomUnderTheRisingLeader) {
    const struct {
        int members;
        std::vector<float> heightsAboveBase;  // in child order
        int64_t walksAfterFrames;
    } cases[] = {
        // 0.1 s, a whole second for a lone runner, then 1.1 s: 2.2 s.
        {1, {0}, 132},
        // 0.1 s, one frame per further runner and one more, then 0.1 s.
        {3, {2, 1, 0}, 6 + 3 + 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.members << " members");
        Tower tower(c.members);
        Level& level = tower.level;
        stepFrames(level.world, static_cast<int>(c.walksAfterFrames) + 1);
        ASSERT_EQ(tower.walkedAt(), (std::vector<int64_t>{c.walksAfterFrames}));
        const Object& leader = level.leader().object();
        const float base = 2.0f + 0.5f;
        EXPECT_NEAR(leader.localPosition().y, static_cast<float>(c.members), 1e-5) << "raised by every runner";
        for (int i = 0; i < c.members; ++i) {
            const Vec3 p = level.root().child(static_cast<std::size_t>(i))->position();
            EXPECT_VEC3_NEAR(p, Vec3(leader.position().x, base + c.heightsAboveBase[static_cast<std::size_t>(i)],
                                     leader.position().z));
        }
        EXPECT_TRUE(level.crowd().checkIfEndingHasFormed());
        EXPECT_TRUE(level.leader().isMoving());
        EXPECT_FALSE(level.rig->counter->object().activeSelf());
        EXPECT_FALSE(level.root().getComponent<CirclePositioner>()->enabled());
    }
}

TEST(EndingTower, IsNotBuiltForACrowdThatEmptiesBeforeItsFirstStepAndTheCrowdWins) {
    Tower tower(1);
    Level& level = tower.level;
    atFrame(level.world, tower.line + 2, [&] { level.world.destroy(*level.root().child(0)); });
    stepFrames(level.world, 3 * kFramesPerSecond);
    EXPECT_TRUE(tower.walkedAt().empty());
    EXPECT_FALSE(level.leader().isMoving());
    EXPECT_FALSE(level.crowd().checkIfEndingHasFormed());
    EXPECT_EQ(level.screens(), (std::vector<std::string>{"onWinningGame"}));
}

TEST(EndingTower, AnEmptyCrowdBuildsNothingAndWinsAtOnce) {
    Tower tower(0);
    stepFrames(tower.level.world, 3 * kFramesPerSecond);
    EXPECT_TRUE(tower.walkedAt().empty());
    EXPECT_FALSE(tower.level.leader().isMoving());
    EXPECT_TRUE(tower.level.root().getComponent<CirclePositioner>()->enabled());
    EXPECT_EQ(tower.level.screens(), (std::vector<std::string>{"onWinningGame"}));
}

}  // namespace
}  // namespace throng::test
