/*
 * Pins down when a destroyed object really goes: at the end of the frame for destroy, at once for
 * destroyImmediate, and at the end of a later frame when a delay is given. Refs show whether the
 * target still exists, the parent's child list shows whether it left its place, and the recorder's
 * log shows the closing callbacks. Destroying an object takes its components and descendants with
 * it.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "support/Frames.h"
#include "support/Recorder.h"

namespace throng::test {
namespace {

// A parent with three children; the middle one is the one that goes, so its
// place among its siblings shows whether it left early.
class Destruction : public ::testing::Test {
protected:
    // Members are initialised in their declaration order, not the order written here, so log and
    // world must stay declared first. Creation order makes Middle child 1 of three.
    Destruction()
        : parent(world.createObject("Parent")),
          first(world.createObject("First", &parent)),
          middle(world.createObject("Middle", &parent)),
          last(world.createObject("Last", &parent)),
          grandchild(world.createObject("Grandchild", &middle)),
          recorder(middle.addComponent<Recorder>(log, "M")) {
        log.clear();
    }

    CallLog log;  // before the world, which its recorders write to
    World world;
    Object& parent;
    Object& first;
    Object& middle;
    Object& last;
    Object& grandchild;
    Recorder& recorder;
};

TEST_F(Destruction, DestroyDuringAFrameTakesEffectAtItsEnd) {
    Ref<Object> middleRef(middle);
    Ref<Object> grandchildRef(grandchild);
    Ref<Recorder> recorderRef(recorder);
    struct Seen {
        bool ref = false, recorderRef = false;
        std::size_t childCount = 0;
        Object* secondChild = nullptr;
    } seen;
    // The destroyer runs before the observer in the same onFrame stage.
    world.createObject("Destroyer").addComponent<OnFrame>([&] {
        if (world.frameCount() == 1) world.destroy(middle);
    });
    world.createObject("Observer").addComponent<OnFrame>([&] {
        if (world.frameCount() != 1) return;
        seen = {static_cast<bool>(middleRef), static_cast<bool>(recorderRef), parent.childCount(), parent.child(1)};
    });

    world.runFrame(kFrameDt);

    EXPECT_TRUE(seen.ref);
    EXPECT_TRUE(seen.recorderRef);
    EXPECT_EQ(seen.childCount, 3u);
    EXPECT_EQ(seen.secondChild, &middle);

    EXPECT_FALSE(middleRef);
    EXPECT_EQ(middleRef.get(), nullptr);
    EXPECT_FALSE(grandchildRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(recorderRef.get(), nullptr);
    ASSERT_EQ(parent.childCount(), 2u);
    EXPECT_EQ(parent.child(0), &first);
    EXPECT_EQ(parent.child(1), &last);
    // M still gets its after-frame call although its destruction was requested during onFrame.
    EXPECT_EQ(log, (CallLog{"M:start", "M:frame", "M:after", "M:disable", "M:destroy"}));
}

TEST_F(Destruction, DestroyImmediateTakesEffectAtOnce) {
    Ref<Object> middleRef(middle);
    Ref<Object> grandchildRef(grandchild);
    Ref<Recorder> recorderRef(recorder);

    world.destroyImmediate(middle);

    EXPECT_FALSE(middleRef);
    EXPECT_EQ(middleRef.get(), nullptr);
    EXPECT_FALSE(grandchildRef);
    EXPECT_FALSE(recorderRef);
    // No frame has run, so there is no start entry, yet disable and destroy are still called.
    EXPECT_EQ(log, (CallLog{"M:disable", "M:destroy"}));
    ASSERT_EQ(parent.childCount(), 2u);
    EXPECT_EQ(parent.child(1), &last);
}

TEST_F(Destruction, DestroyImmediateDuringAFrameIsSeenByLaterComponents) {
    Ref<Object> middleRef(middle);
    // Starting values opposite to the expected ones make the test fail if the observer never runs.
    bool seenRef = true;
    std::size_t seenCount = 0;
    world.createObject("Destroyer").addComponent<OnFrame>([&] { world.destroyImmediate(middle); });
    world.createObject("Observer").addComponent<OnFrame>([&] {
        seenRef = static_cast<bool>(middleRef);
        seenCount = parent.childCount();
    });
    // Run one frame only: in a second the destroyer would use the object it has already destroyed.
    world.runFrame(kFrameDt);
    EXPECT_FALSE(seenRef);
    EXPECT_EQ(seenCount, 2u);
}

TEST_F(Destruction, DetachingTakesEffectAtOnce) {
    middle.setParent(nullptr);
    EXPECT_EQ(middle.parent(), nullptr);
    ASSERT_EQ(parent.childCount(), 2u);
    EXPECT_EQ(parent.child(1), &last);
    EXPECT_EQ(grandchild.parent(), &middle);
}

// Requested in frame 3, a delay of 0.05 s is due at 3/60 + 0.05 = 0.1 s, the end of frame 6.
// 0.0334 s lies just past the end of frame 2 and so waits for frame 3, while 0.1f exceeds 0.1 by
// about 1.5e-9 s and must still count as frame 6.
TEST(DelayedDestroy, TakesEffectAtTheEndOfTheFirstFrameThatReachesTheDelay) {
    struct Case {
        const char* name;
        int64_t requestFrame;  // 0: before the first frame
        double delay;
        int64_t goneAfterFrame;
    };
    // Frames are 1/60 s long, so frame n ends at game time n / 60.
    const Case cases[] = {
        {"due exactly on a frame", 0, 0.1, 6}, {"float delay a hair above a frame", 0, 0.1f, 6},
        {"requested mid-run", 3, 0.05, 6},     {"just past a frame", 0, 0.0334, 3},
        {"shorter than a frame", 2, 0.001, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Ref<Object> target(world.createObject("Target"));
        atFrame(world, c.requestFrame, [&] { world.destroy(*target, c.delay); });
        // Stays -1 while the target lives; the 20-frame bound ends the loop if it never goes.
        int64_t goneAfter = -1;
        for (int i = 0; i < 20 && goneAfter < 0; ++i) {
            world.runFrame(kFrameDt);
            if (!target) goneAfter = world.frameCount();
        }
        EXPECT_EQ(goneAfter, c.goneAfterFrame);
    }
}

}  // namespace
}  // namespace throng::test
