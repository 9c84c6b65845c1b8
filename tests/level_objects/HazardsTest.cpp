/*
 * Steps small scenes frame by frame and checks who is destroyed or cut loose when runners meet
 * opponents, traps or a cutter. Field holds free-standing runners with a handle to each one's
 * effect, so a case places runners, runs a frame and then looks at both. Cutting builds a leader
 * with a crowd, has the leader cross the ending line at the end of its constructor, and leaves it
 * to the test to run frames until the tower stands. Handles are taken early in both kinds of test,
 * since effects and cut runners later leave the parent they would be looked up under.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "level_objects/CutterEnding.h"
#include "level_objects/EndingLine.h"
#include "level_objects/FameCurrency.h"
#include "level_objects/Trap.h"
#include "platform/physics/Collider.h"
#include "run/PlayerMovement.h"
#include "support/CrowdRig.h"
#include "support/Frames.h"
#include "support/MathMatchers.h"

namespace throng::test {
namespace {

// The box keeps its default size, so the cases put a trap exactly where the runner it should take
// stands.
Object& makeTrap(World& world, const std::string& name, Vec3 at) {
    Object& trap = world.createObject(name);
    trap.setLocalPosition(at);
    trap.addComponent<Trap>();
    trap.addComponent<BoxCollider>().isTrigger = true;
    return trap;
}

// Runners on their own and traps, side by side.
struct Field {
    World world;
    // Effects leave their runner, so they are followed by handle.
    std::map<std::string, Ref<Object>> effects;

    // Names must be unique within a field: they key the effects, and alive() looks runners up by
    // them. The effect is the runner's first child, and its handle has to be taken before a
    // contact detaches it. With enabled false only the FameCurrency component is off; the runner
    // still stands there for others to meet.
    void runner(const std::string& name, bool isPlayer, Vec3 at, bool enabled = true) {
        Object& r = makeContactRunner(world, nullptr, isPlayer, name);
        r.setLocalPosition(at);
        r.getComponent<FameCurrency>()->setEnabled(enabled);
        effects[name] = Ref<Object>(r.child(0));
    }
    bool alive(const std::string& name) { return world.find(name) != nullptr; }
    // Being active is not enough: the effect must also have no parent, because as a child it would
    // go when its runner is destroyed. An effect that has already been destroyed reads as not
    // shown.
    bool effectShown(const std::string& name) {
        Object* fx = effects[name].get();
        return fx && fx->activeSelf() && fx->parent() == nullptr;
    }
};

TEST(RunnerContacts, PlayerRunnersTakeOpponentsAlongAndTrapsTakeAnyRunner) {
    struct Placed {
        std::string name;
        bool isPlayer;
        float x;
        bool enabled = true;
    };
    // Runners differ only in x, so a gap is the difference of two x values. In the first case both
    // gaps are 0.75 and one opponent takes both player runners with it. In "an opponent never
    // starts a clash" the gap of 0.5 is well within reach, but the player runner's component is
    // off and the opponent's alone does nothing.
    const struct {
        const char* name;
        std::vector<Placed> runners;
        std::vector<float> traps;
        std::vector<std::string> gone;  // runners destroyed, each with its effect shown
    } cases[] = {
        {"two player runners on one opponent",
         {{"P1", true, -0.75f}, {"P2", true, 0.75f}, {"O", false, 0}},
         {},
         {"O", "P1", "P2"}},
        {"one player runner on two opponents",
         {{"O1", false, -0.75f}, {"P", true, 0}, {"O2", false, 0.75f}},
         {},
         {"O1", "O2", "P"}},
        {"same sides never clash",
         {{"P1", true, 0}, {"P2", true, 0.5f}, {"O1", false, 9}, {"O2", false, 9.5f}},
         {},
         {}},
        // The look-around reaches 1 unit; the other runner's sphere adds 0.25.
        {"just within reach", {{"P", true, 0}, {"O", false, 1.2f}}, {}, {"O", "P"}},
        {"just out of reach", {{"P", true, 0}, {"O", false, 1.3f}}, {}, {}},
        {"an opponent never starts a clash", {{"P", true, 0, false}, {"O", false, 0.5f}}, {}, {}},
        {"a trap takes any runner", {{"P", true, 0}, {"O", false, 20}}, {0, 20}, {"O", "P"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        for (const auto& r : c.runners) field.runner(r.name, r.isPlayer, Vec3(r.x, 0, 0), r.enabled);
        for (std::size_t i = 0; i < c.traps.size(); ++i)
            makeTrap(field.world, "Trap" + std::to_string(i), Vec3(c.traps[i], 0, 0));
        stepFrames(field.world, 1);
        for (const auto& r : c.runners) {
            const bool expectGone = std::find(c.gone.begin(), c.gone.end(), r.name) != c.gone.end();
            EXPECT_EQ(field.alive(r.name), !expectGone) << r.name;
            EXPECT_EQ(field.effectShown(r.name), expectGone) << r.name << "'s effect";
        }
        // The effects outlive their runners by two seconds.
        stepFrames(field.world, 2 * 60);
        // The handle is empty only once the object itself is gone; an effect that was merely
        // switched off would still fail here.
        for (const auto& name : c.gone) EXPECT_FALSE(field.effects[name]) << name << "'s effect";
    }
}

TEST(RunnerContacts, ATrapAndAnOpponentAtOnceShowTheRunnersEffectForTheUsualTwoSeconds) {
    Field field;
    field.runner("P", true, Vec3(0.0f));
    field.runner("O", false, Vec3(0.5f, 0, 0));
    makeTrap(field.world, "Trap", Vec3(0.0f));
    stepFrames(field.world, 1);
    EXPECT_FALSE(field.alive("P"));
    EXPECT_FALSE(field.alive("O"));
    EXPECT_TRUE(field.effectShown("P"));
    // Shown again in the same frame: still two seconds from that frame.
    stepFrames(field.world, 119);
    // This is frame 120, or 119 frames after the contact in frame 1. The next frame completes the
    // 120 frames that make two seconds, so neither contact may shorten or extend the time.
    EXPECT_TRUE(field.effectShown("P"));
    stepFrames(field.world, 1);
    EXPECT_FALSE(field.effects["P"]);
}

// The player's crowd at the ending: the leader crossing the line with a
// crowd of `members` (player runners or not), and a cutter across the tower.
struct Cutting {
    // Each flag adds one runner, true for a player runner. The leader's lane is off centre so that
    // a sideways position taken from the crowd can be told from a plain zero.
    explicit Cutting(const std::vector<bool>& members) {
        EndingLine& line = world.createObject("Line").addComponent<EndingLine>();
        Object& leader = world.createObject("Leader", &world.createObject("Follower"));
        leader.setLocalPosition(Vec3(kLane, 0, 0));
        auto& movement = leader.addComponent<PlayerMovement>();
        movement.xMin = -3;
        movement.xMax = 3;
        movement.moveSpeed = 4;
        auto& leaderSphere = leader.addComponent<SphereCollider>();
        root = &makeCrowd(world, &leader, {.sphereRadius = 0.3f, .ring = true}).root;
        for (const bool isPlayer : members) makeContactRunner(world, root, isPlayer);

        Object& cutter = world.createObject("Cutter");
        cutter.setLocalPosition(Vec3(kLane, 1, 0));
        auto& cutterEnding = cutter.addComponent<CutterEnding>();
        auto& box = cutter.addComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = Vec3(4);
        Object& fxObject = world.createObject("Fx", &cutter);
        fxObject.setActive(false);
        fxObject.setLocalPosition(Vec3(0, 2, 3));
        // The effect starts at local (0, 2, 3), three different values, so the test can see which
        // of them a cut changes.
        setField(world, cutterEnding, "fx", world.pathOf(fxObject));
        fx = Ref<Object>(fxObject);

        // The crowd, leader and cutter get their first frames before the contact is reported.
        stepFrames(world, 2);
        // The leader stops and has the tower built.
        World::triggerEnter(line, leaderSphere);
    }
    FormationManager& crowd() { return *root->getComponent<FormationManager>(); }
    // Runs frames until the tower stands; returns the crowd's size then.
    std::size_t untilFormed() {
        // The limit of 200 frames makes a tower that never forms fail the check below instead of
        // hanging the test. The loop ends right after the frame that finishes the tower, so the
        // caller can examine the very next one.
        for (int f = 0; f < 200 && !crowd().checkIfEndingHasFormed(); ++f) world.runFrame(kFrameDt);
        EXPECT_TRUE(crowd().checkIfEndingHasFormed());
        return root->childCount();
    }

    static constexpr float kLane = 1.0f;  // the leader's sideways offset
    World world;
    Object* root = nullptr;
    Ref<Object> fx;
};

TEST(Cutters, DropPlayerRunnersOffTheFinishedTowerToFallFromWhereTheyWereCut) {
    Cutting cutting({true, true});
    // Taken now because the crowd root has no children left to look up after the cut.
    std::vector<Ref<Object>> members{Ref<Object>(cutting.root->child(0)), Ref<Object>(cutting.root->child(1))};
    EXPECT_EQ(cutting.untilFormed(), 2u) << "nobody is cut before the tower stands";
    EXPECT_FALSE(cutting.fx->activeSelf());

    cutting.world.runFrame(kFrameDt);
    EXPECT_EQ(cutting.root->childCount(), 0u);
    std::vector<Vec3> whereCut;
    for (const auto& m : members) {
        ASSERT_TRUE(m) << "cut, not destroyed";
        EXPECT_EQ(m->parent(), nullptr);
        whereCut.push_back(m->position());
    }
    ASSERT_TRUE(cutting.fx);
    EXPECT_TRUE(cutting.fx->activeSelf());
    // Only x changes, from 0 to the lane's 1; the height and depth of the effect stay as placed.
    EXPECT_VEC3_NEAR(cutting.fx->localPosition(), Vec3(Cutting::kLane, 2, 3));

    // The emptied crowd has won, which stops the leader; moved on by hand, it
    // leaves the cut runners behind, falling straight down.
    stepFrames(cutting.world, 30);
    std::vector<std::string> screens;
    for (const auto& r : cutting.world.calls().records())
        if (r.facility == "screens") screens.push_back(r.call);
    // Comparing the whole list also proves that the win is reported once, not again in each of the
    // 30 frames.
    EXPECT_EQ(screens, (std::vector<std::string>{"onWinningGame"}));
    // The crowd hangs below the follower, so a runner still attached would be carried 5 units
    // along z.
    cutting.world.find("Follower")->setPosition(Vec3(0, 0, 5));
    cutting.world.runFrame(kFrameDt);
    for (std::size_t i = 0; i < members.size(); ++i) {
        EXPECT_NEAR(members[i]->position().x, whereCut[i].x, 1e-4f);
        EXPECT_NEAR(members[i]->position().z, whereCut[i].z, 1e-4f);
        EXPECT_LT(members[i]->position().y, whereCut[i].y - 1.0f) << "half a second of falling";
    }

    // They are runners still: a trap below takes them as they fall into it.
    cutting.world.createObject("Trap").setPosition(Vec3(Cutting::kLane, whereCut[0].y - 4.0f, 0));
    Object& trapObject = *cutting.world.find("Trap");
    trapObject.addComponent<Trap>();
    trapObject.addComponent<BoxCollider>().isTrigger = true;
    stepFrames(cutting.world, 60);
    for (const auto& m : members) EXPECT_FALSE(m) << "fell into the trap";

    // The cutting effect goes three seconds after the cut.
    stepFrames(cutting.world, 3 * 60 - 30 - 1 - 60);
    // The steps since the cut add up to 30 + 1 + 60 + 89 = 180 frames, which is three seconds.
    EXPECT_FALSE(cutting.fx);
}

TEST(Cutters, NeverCutOpponentRunners) {
    Cutting cutting({false});
    EXPECT_EQ(cutting.untilFormed(), 1u);
    // A player's runners are gone one frame after the tower stands, so ten frames give the cutter
    // ample chance.
    stepFrames(cutting.world, 10);
    EXPECT_EQ(cutting.root->childCount(), 1u);
    EXPECT_FALSE(cutting.fx->activeSelf());
}

}  // namespace
}  // namespace throng::test
