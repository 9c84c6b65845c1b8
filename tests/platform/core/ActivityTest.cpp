/*
 * Records which callbacks components receive as objects are switched on and off or moved in the
 * tree, and as the components themselves are enabled or disabled. Recorders append tagged entries
 * to a shared log that is compared exactly, so order and absence count as much as presence.
 * takeLog hands back the entries and empties the log, so the next check covers just the calls made
 * since.
 */
#include <gtest/gtest.h>

#include "support/Frames.h"
#include "support/Recorder.h"

namespace throng::test {
namespace {

// Parent -> Child -> Grandchild, each with a recorder.
class ActivityTree : public ::testing::Test {
protected:
    // The objects are already active, so adding the recorders logs creation and enabling at once;
    // clearing leaves each test with its own calls.
    ActivityTree() {
        parent.addComponent<Recorder>(log, "P");
        child.addComponent<Recorder>(log, "C");
        grandchild.addComponent<Recorder>(log, "G");
        log.clear();
    }

    CallLog log;  // before the world, which its recorders write to
    World world;
    // Initialised after the world and from parent to child, since each line uses a member above
    // it.
    Object& parent = world.createObject("Parent");
    Object& child = world.createObject("Child", &parent);
    Object& grandchild = world.createObject("Grandchild", &child);
};

TEST_F(ActivityTree, ActiveInHierarchyFollowsEveryAncestor) {
    parent.setActive(false);
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_FALSE(grandchild.activeInHierarchy());
    EXPECT_EQ(takeLog(log), (CallLog{"P:disable", "C:disable", "G:disable"}));

    // The child's own flag changes nothing while the parent is off.
    child.setActive(false);
    child.setActive(true);
    EXPECT_TRUE(log.empty());

    // Child goes off while Parent is off, so nothing is logged. Switching Parent on then reaches P
    // alone, as Child's own flag still holds back the grandchild.
    child.setActive(false);
    parent.setActive(true);
    EXPECT_TRUE(parent.activeInHierarchy());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_FALSE(grandchild.activeInHierarchy());
    EXPECT_EQ(takeLog(log), (CallLog{"P:enable"}));

    child.setActive(true);
    EXPECT_TRUE(grandchild.activeInHierarchy());
    EXPECT_EQ(takeLog(log), (CallLog{"C:enable", "G:enable"}));
}

TEST_F(ActivityTree, ReparentingUnderAnInactiveObjectDeactivates) {
    Object& off = world.createObject("Off");
    off.setActive(false);
    grandchild.setParent(&off);
    EXPECT_FALSE(grandchild.activeInHierarchy());
    EXPECT_EQ(takeLog(log), (CallLog{"G:disable"}));
    // Coming back under an active parent enables the recorder but does not create it again.
    grandchild.setParent(&parent);
    EXPECT_TRUE(grandchild.activeInHierarchy());
    EXPECT_EQ(takeLog(log), (CallLog{"G:enable"}));
}

TEST(Activity, CreationRunsOnceWhenTheObjectIsFirstActive) {
    CallLog log;
    World world;
    Object& o = world.createObject("O");
    o.setActive(false);
    o.addComponent<Recorder>(log, "A");
    EXPECT_TRUE(log.empty());

    o.setActive(true);
    o.setActive(false);
    o.setActive(true);
    EXPECT_EQ(log, (CallLog{"A:create", "A:enable", "A:disable", "A:enable"}));
}

TEST(Activity, DisabledComponentIsCreatedButNotEnabled) {
    CallLog log;
    World world;
    Object& o = world.createObject("O");
    o.setActive(false);
    o.addComponent<Recorder>(log, "A").setEnabled(false);
    o.setActive(true);
    // Two frames would show a stray start or frame call if being created were enough to get one.
    stepFrames(world, 2);
    EXPECT_EQ(log, (CallLog{"A:create"}));
}

TEST(Activity, DisablingStopsFrameCallbacksAndEnablingResumesThem) {
    CallLog log;
    World world;
    Recorder& a = world.createObject("A").addComponent<Recorder>(log, "A");
    stepFrames(world, 2);
    log.clear();

    a.setEnabled(false);
    a.setEnabled(false);  // no second onDisable
    EXPECT_FALSE(a.isLive());
    stepFrames(world, 3);
    EXPECT_EQ(takeLog(log), (CallLog{"A:disable"}));

    a.setEnabled(true);
    EXPECT_EQ(takeLog(log), (CallLog{"A:enable"}));
    world.runFrame(kFrameDt);  // frame 6: a physics step, and no second onStart
    EXPECT_EQ(takeLog(log), (CallLog{"A:physics", "A:frame", "A:after"}));
}

TEST(Activity, StartWaitsForTheFirstFrameInWhichTheComponentIsLive) {
    CallLog log;
    World world;
    Recorder& a = world.createObject("A").addComponent<Recorder>(log, "A");
    a.setEnabled(false);
    stepFrames(world, 2);
    a.setEnabled(true);
    // Drops the entries from creation and toggling, so that the list below begins with the late
    // onStart.
    log.clear();
    world.runFrame(kFrameDt);
    EXPECT_EQ(takeLog(log), (CallLog{"A:start", "A:physics", "A:frame", "A:after"}));
}

}  // namespace
}  // namespace throng::test
