// Taking a component off an object: as with destroying an object, a removal
// asked for during a frame waits for the frame's end, and one asked for
// outside a frame (the editor's) happens at once.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/Frames.h"
#include "support/Recorder.h"

namespace throng::test {
namespace {

struct Removal : ::testing::Test {
    CallLog log;  // before the world, which its recorders write to
    World world;
    Object& holder = world.createObject("Holder");
    Recorder& first = holder.addComponent<Recorder>(log, "A");
    Recorder& second = holder.addComponent<Recorder>(log, "B");
};

TEST_F(Removal, DuringAFrameItTakesEffectAtTheFrameEnd) {
    world.runFrame(kFrameDt);
    log.clear();
    Ref<Recorder> removed(first);
    bool stillThere = false;
    std::size_t countInFrame = 0;
    // B, later in the same walk, still sees A on the object and A still gets its own after-frame call.
    first.duringFrame = [&] { holder.removeComponent(first); };
    second.duringFrame = [&] {
        stillThere = static_cast<bool>(removed);
        countInFrame = holder.components().size();
    };

    world.runFrame(kFrameDt);

    EXPECT_TRUE(stillThere);
    EXPECT_EQ(countInFrame, 2u);
    EXPECT_FALSE(removed);
    ASSERT_EQ(holder.components().size(), 1u);
    EXPECT_EQ(holder.components()[0].get(), &second);
    EXPECT_EQ(
        log, (CallLog{"A:physics", "B:physics", "A:frame", "B:frame", "A:after", "B:after", "A:disable", "A:destroy"}));

    // Gone from the frame's walks from then on.
    log.clear();
    world.runFrame(kFrameDt);
    EXPECT_EQ(log, (CallLog{"B:physics", "B:frame", "B:after"}));
}

TEST_F(Removal, OutsideAFrameItHappensAtOnceAndEndsTheComponentsRoutines) {
    first.startRoutine(first.everyFrame());
    world.runFrame(kFrameDt);
    log.clear();
    Ref<Recorder> removed(first);

    holder.removeComponent(first);

    EXPECT_FALSE(removed);
    EXPECT_EQ(holder.getComponents<Recorder>(), std::vector<Recorder*>{&second});
    EXPECT_EQ(log, (CallLog{"A:disable", "A:destroy"}));
    log.clear();
    world.runFrame(kFrameDt);
    EXPECT_EQ(log, (CallLog{"B:physics", "B:frame", "B:after"}));
}

TEST_F(Removal, ARemovalOnAnObjectDestroyedInTheSameFrameIsDoneOnce) {
    world.runFrame(kFrameDt);
    log.clear();
    first.duringFrame = [&] {
        holder.removeComponent(first);
        holder.removeComponent(first);  // asked twice
        world.destroy(holder);
    };
    world.runFrame(kFrameDt);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A:destroy"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "B:destroy"), 1);
}

}  // namespace
}  // namespace throng::test
