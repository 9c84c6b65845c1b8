/*
 * Reports contacts to portals by hand and checks the crowd, the portal and its partner afterwards.
 * makePortal adds no collider to the gate, and CrowdWorld supplies a player's and a rival's crowd
 * of ten. A case enters a portal through CrowdWorld, which delivers the contact inside the next
 * frame, then calls settle so that runners have finished coming or going before sizes are
 * compared. That wait also matters between two entries: a portal entered while the crowd is
 * expanding stays unused, which two of the tests check on purpose.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "level_objects/MultiplayerPortal.h"
#include "platform/debug/Gizmos.h"
#include "support/CrowdRig.h"
#include "support/Frames.h"

namespace throng::test {
namespace {

// The four colours all differ, so a check can tell label from panel and gain from loss. The loss
// label's alpha of 0.9 also shows that fading replaces the alpha.
constexpr Color kPositiveColor{0, 1, 0, 1};
constexpr Color kNegativeColor{1, 0, 0, 1};
constexpr Color kPositiveTextColor{0, 0.5f, 1, 1};
constexpr Color kNegativeTextColor{1, 0.5f, 0, 0.9f};
// Set on each portal but expected nowhere: the fading test finds the label's hue at alpha 0.25,
// not this grey at 0.1.
constexpr Color kTransparentColor{0.3f, 0.3f, 0.3f, 0.1f};

// A gate with its body, both effects (inactive), label and panel as children.
MultiplayerPortal& makePortal(World& world, int value, bool isNegative, bool singlePortal = true) {
    // The gate and its children belong to the world, so the returned reference is good only while
    // that world lives. Both effects start inactive, which lets a test read activeSelf() as "has
    // been played".
    Object& gate = world.createObject("Gate");
    auto& p = gate.addComponent<MultiplayerPortal>();
    p.value = value;
    p.isNegative = isNegative;
    p.singlePortal = singlePortal;
    p.objTohide = &world.createObject("Body", &gate);
    p.positiveFx = &world.createObject("Plus", &gate);
    p.negativeFx = &world.createObject("Minus", &gate);
    p.positiveFx->setActive(false);
    p.negativeFx->setActive(false);
    p.text = &world.createObject("Label", &gate).addComponent<TextLabel>();
    p.circularsprite = &world.createObject("Panel", &gate).addComponent<SpriteRenderer>();
    p.positiveColor = kPositiveColor;
    p.negativeColor = kNegativeColor;
    p.positiveTextColor = kPositiveTextColor;
    p.negtaiveTextColor = kNegativeTextColor;
    p.transparentColor = kTransparentColor;
    return p;
}

// Links both ways, since either portal may be entered first and has to find the other.
void pair(MultiplayerPortal& a, MultiplayerPortal& b) {
    a.singlePortal = b.singlePortal = false;
    a.otherPortal = &b;
    b.otherPortal = &a;
}

// The exact comparison works because a float holds 0.25 exactly. Unfaded labels have alpha 1 or
// 0.9, so they cannot be mistaken for faded ones.
bool isFaded(const MultiplayerPortal& p) { return p.text->color.a == 0.25f; }

// The player's crowd and an opponent's, ten runners each, past their first
// frame; their gains clone the plain runner template.
struct CrowdWorld {
    World world;
    Object& runner = world.createObject("Runner");
    std::map<std::string, CrowdRig> crowds;

    // The runner must be made a template before the crowds are given it to clone. The frame run at
    // the end is frame 1, so the first contact a test reports falls in frame 2.
    CrowdWorld() {
        runner.setTemplate(true);
        for (const bool isPlayer : {true, false}) {
            const CrowdSpec want{.name = isPlayer ? "Player" : "Rival",
                                 .isPlayer = isPlayer,
                                 .members = 10,
                                 .sphereRadius = 0.5f,
                                 .runner = &runner};
            crowds.emplace(want.name, makeCrowd(world, nullptr, want));
        }
        world.runFrame(kFrameDt);
    }

    // This collider sits on the crowd's root object, the one place where a portal accepts a crowd.
    Collider& crowd(const std::string& name) { return *crowds.at(name).root.getComponent<SphereCollider>(); }
    std::size_t size(const std::string& name) const { return crowds.at(name).size(); }
    bool expanding(const std::string& name) { return crowds.at(name).manager.checkIfExpanding(); }

    // Contacts arrive inside a frame; all of `fn` happens in one physics step.
    void inNextFrame(const std::function<void()>& fn) {
        // The function runs before this call returns, so callers may capture their locals by
        // reference.
        atFrame(world, world.frameCount() + 1, fn);
        world.runFrame(kFrameDt);
    }
    void enter(MultiplayerPortal& p, const std::string& crowdName) {
        inNextFrame([&] { World::triggerEnter(p, crowd(crowdName)); });
    }
    // Long enough for any gain or loss to finish (0.5 s, then 0.6 s).
    void settle() { stepFrames(world, 80); }
};

TEST(PortalLabel, ShowsTheSignOfItsKindAndItsColoursFromTheFirstFrame) {
    const struct {
        int value;
        bool isNegative;
        const char* label;
        Color text, panel;
    } cases[] = {
        {5, false, "+5", kPositiveTextColor, kPositiveColor},
        {10, true, "-10", kNegativeTextColor, kNegativeColor},
        // The sign comes from isNegative, never from the number.
        {-3, true, "--3", kNegativeTextColor, kNegativeColor},
        {-3, false, "+-3", kPositiveTextColor, kPositiveColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        World world;
        MultiplayerPortal& p = makePortal(world, c.value, c.isNegative);
        // The label is filled in during the first frame, not when the portal's fields are set.
        EXPECT_EQ(p.text->text, "");
        world.runFrame(kFrameDt);
        EXPECT_EQ(p.text->text, c.label);
        EXPECT_EQ(p.text->color, c.text);
        EXPECT_EQ(p.circularsprite->color, c.panel);
    }
}

TEST(PortalLabel, GizmoDrawingShowsItWhileEditingButNotInPlay) {
    World world;
    MultiplayerPortal& p = makePortal(world, 7, true);
    Gizmos g;
    world.app().isPlaying = false;
    World::drawGizmosOf(p, g);
    EXPECT_EQ(p.text->text, "-7");
    EXPECT_EQ(p.circularsprite->color, kNegativeColor);

    world.app().isPlaying = true;
    // Flipping the kind makes a redraw visible: had drawing updated the label in play, it would
    // now read "+7".
    p.isNegative = false;
    World::drawGizmosOf(p, g);
    EXPECT_EQ(p.text->text, "-7");
    EXPECT_EQ(p.text->color, kNegativeTextColor);
}

TEST(Portal, UseAsksTheCrowdOnceHidesTheBodyAndPlaysItsEffect) {
    const struct {
        const char* name;
        int value;
        bool isNegative;
        const char* crowd;
        std::size_t sizeAfter;
    } cases[] = {
        {"gain for the player", 5, false, "Player", 15},
        {"loss for the player", 3, true, "Player", 7},
        // The portal is used up even though an opponent's crowd never grows.
        {"gain for an opponent", 5, false, "Rival", 10},
        {"loss for an opponent", 4, true, "Rival", 6},
        {"nothing to add", 0, false, "Player", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CrowdWorld w;
        MultiplayerPortal& p = makePortal(w.world, c.value, c.isNegative);
        // Chosen by the portal's kind, not by whether the crowd really changes: a rival's gain and
        // a gain of 0 still play the positive effect.
        Ref<Object> shown = c.isNegative ? p.negativeFx : p.positiveFx;
        Ref<Object> other = c.isNegative ? p.positiveFx : p.negativeFx;
        w.enter(p, c.crowd);
        EXPECT_TRUE(p.collected());
        EXPECT_FALSE(p.objTohide->activeSelf());
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->activeSelf());
        EXPECT_FALSE(other->activeSelf());

        // Sizes start at 10, so a gain of 5 gives 15 and a loss of 3 gives 7. Settling before the
        // second entry matters too: the crowd is idle by then, so only the portal being used up
        // can explain why nothing changes. A second gain would have made 20.
        w.settle();
        EXPECT_EQ(w.size(c.crowd), c.sizeAfter);
        // Used up: entering again changes nothing.
        w.enter(p, c.crowd);
        w.settle();
        EXPECT_EQ(w.size(c.crowd), c.sizeAfter);
    }
}

TEST(Portal, EffectGoesTwoSecondsAfterUse) {
    CrowdWorld w;
    MultiplayerPortal& p = makePortal(w.world, 2, false);
    Ref<Object> fx = p.positiveFx;
    w.enter(p, "Player");  // frame 2
    stepFrames(w.world, 119);
    EXPECT_TRUE(fx);
    w.world.runFrame(kFrameDt);  // frame 122: 2 s after frame 2
    EXPECT_FALSE(fx);
    // The effect that was not played is neither shown nor removed.
    EXPECT_FALSE(p.negativeFx->activeSelf());
}

TEST(Portal, PairEnteredInOneStepAppliesAsTheFirstLeavesTheCrowd) {
    const struct {
        const char* name;
        int firstValue;
        bool firstNegative;
        int secondValue;
        bool secondNegative;
        bool secondCollected;
        std::size_t sizeAfter;
    } cases[] = {
        // The crowd is adding runners by the time the second is handled.
        {"gain first", 5, false, 3, true, false, 15},
        // A removal is no obstacle to a gain.
        {"loss first, then a gain", 3, true, 5, false, true, 12},
        // The second loss is used up, but the crowd is already removing.
        {"loss first, then a loss", 3, true, 4, true, true, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CrowdWorld w;
        MultiplayerPortal& first = makePortal(w.world, c.firstValue, c.firstNegative);
        MultiplayerPortal& second = makePortal(w.world, c.secondValue, c.secondNegative);
        pair(first, second);
        // Both contacts share one frame, so the second portal meets the crowd in the state the
        // first has just put it in. From 10 runners, a gain of 5 blocks the loss and leaves 15; a
        // loss of 3 and a gain of 5 both count and leave 12; of two losses only the first 3 are
        // taken, leaving 7.
        w.inNextFrame([&] {
            World::triggerEnter(first, w.crowd("Player"));
            World::triggerEnter(second, w.crowd("Player"));
        });
        EXPECT_TRUE(first.collected());
        EXPECT_EQ(second.collected(), c.secondCollected);
        EXPECT_EQ(second.objTohide->activeSelf(), !c.secondCollected);
        // Using the first fades the second whether or not the second is then used. The gates have
        // their first frame here as well, so the fade must outlast the setting of the labels.
        EXPECT_TRUE(isFaded(second));
        // Only a second that was used fades the first back.
        EXPECT_EQ(isFaded(first), c.secondCollected);
        w.settle();
        EXPECT_EQ(w.size("Player"), c.sizeAfter);
    }
}

TEST(Portal, AnExpandingCrowdLeavesItAvailableUntilItEntersAgain) {
    CrowdWorld w;
    MultiplayerPortal& gain = makePortal(w.world, 5, false);
    MultiplayerPortal& later = makePortal(w.world, 3, false);
    w.enter(gain, "Player");
    // Without this the refusal below could pass for the wrong reason.
    ASSERT_TRUE(w.expanding("Player"));
    w.enter(later, "Player");
    EXPECT_FALSE(later.collected());
    EXPECT_TRUE(later.objTohide->activeSelf());
    EXPECT_FALSE(later.positiveFx->activeSelf());

    w.settle();
    ASSERT_FALSE(w.expanding("Player"));
    w.enter(later, "Player");
    EXPECT_TRUE(later.collected());
    w.settle();
    // 10 + 5 from the first portal, then 3 from the second: the refused entry was neither counted
    // nor saved up.
    EXPECT_EQ(w.size("Player"), 18u);
}

TEST(Portal, IgnoresCollidersWithoutACrowdOnTheirOwnObject) {
    CrowdWorld w;
    Object& prop = w.world.createObject("Prop");
    // A runner's own collider: its crowd is on the parent, which does not count.
    Object& runner = *w.crowds.at("Player").root.child(0);
    for (Object* o : {&prop, &runner}) {
        SCOPED_TRACE(o->name());
        auto& collider = o->addComponent<SphereCollider>();
        // A loss is used because any crowd wrongly found would shrink, from 10 to 6 for a single
        // entry.
        MultiplayerPortal& p = makePortal(w.world, 4, true);
        w.inNextFrame([&] { World::triggerEnter(p, collider); });
        EXPECT_FALSE(p.collected());
        EXPECT_TRUE(p.objTohide->activeSelf());
        EXPECT_FALSE(p.negativeFx->activeSelf());
    }
    w.settle();
    EXPECT_EQ(w.size("Player"), 10u);
}

TEST(Portal, FadingGreysLabelAndPanelInTheLabelsHueAndTheFadedOneStillActs) {
    CrowdWorld w;
    MultiplayerPortal& gain = makePortal(w.world, 5, false);
    MultiplayerPortal& loss = makePortal(w.world, 3, true);
    pair(gain, loss);
    w.world.runFrame(kFrameDt);  // labels and colours set
    w.enter(gain, "Player");
    // Hue from the label, alpha from the fade. The panel is expected to take this colour too,
    // giving up its own red.
    const Color faded{kNegativeTextColor.r, kNegativeTextColor.g, kNegativeTextColor.b, 0.25f};
    EXPECT_EQ(loss.text->color, faded);
    EXPECT_EQ(loss.circularsprite->color, faded);
    EXPECT_FALSE(loss.collected());
    EXPECT_TRUE(loss.objTohide->activeSelf());
    // A portal's use fades its partner, not itself, so the gain's panel is untouched.
    EXPECT_EQ(gain.circularsprite->color, kPositiveColor);

    w.settle();
    w.enter(loss, "Player");
    EXPECT_TRUE(loss.collected());
    EXPECT_TRUE(loss.negativeFx->activeSelf());
    EXPECT_EQ(gain.text->color, (Color{kPositiveTextColor.r, kPositiveTextColor.g, kPositiveTextColor.b, 0.25f}));
    w.settle();
    // 10 + 5 - 3: fading is only a look, and the faded loss still takes its full value.
    EXPECT_EQ(w.size("Player"), 12u);
}

TEST(Portal, APairedPortalWithoutItsPartnerStillApplies) {
    CrowdWorld w;
    // Marked as one of a pair, but otherPortal is not set, so there is nothing to fade. The loss
    // must still go through: 10 - 2 = 8.
    MultiplayerPortal& p = makePortal(w.world, 2, true, false);
    w.enter(p, "Player");
    EXPECT_TRUE(p.collected());
    w.settle();
    EXPECT_EQ(w.size("Player"), 8u);
}

}  // namespace
}  // namespace throng::test
