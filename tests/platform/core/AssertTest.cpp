// The engine's checks of its callers run in the build the tests use, and a
// broken rule stops the game with a line that says which.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/core/Assert.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

namespace throng::test {
namespace {

TEST(AssertDeathTest, AnObjectMadeItsOwnDescendantStopsTheGameSayingSo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    World world;
    Object& parent = world.createObject("Parent");
    Object& child = world.createObject("Child", &parent);
    EXPECT_DEATH(parent.setParent(&child, false), "core: setParent: an object cannot become its own descendant");
    EXPECT_DEATH(parent.setParent(&parent, false), "core: setParent");
}

TEST(AssertDeathTest, FollowingAnEmptyOrDestroyedRefStopsTheGameSayingSo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    World world;
    Ref<Object> never;
    EXPECT_DEATH((void)never->name(), "core: Ref: the target is absent");
    Object& o = world.createObject("Gone");
    Ref<Object> gone(&o);
    world.destroyImmediate(o);
    EXPECT_DEATH((void)gone->name(), "core: Ref: the target is absent");
}

// Records what the handler was told instead of stopping, for the test of
// the handler itself; it still ends in an abort, so it runs in a death test.
std::string told;
void remember(const char* condition, const char* message, const char*, int) {
    told = std::string(message) + " | " + condition;
    std::fprintf(stderr, "handled: %s\n", told.c_str());
}

TEST(AssertDeathTest, AReplacedHandlerIsToldTheMessageAndTheConditionAndTheGameStillStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            setAssertHandler(&remember);
            THRONG_ASSERT(1 + 1 == 3, "arithmetic holds");
        },
        "handled: arithmetic holds \\| 1 \\+ 1 == 3");
    // Restoring gives back the handler that was installed.
    const AssertHandler before = setAssertHandler(&remember);
    EXPECT_EQ(setAssertHandler(before), &remember);
    setAssertHandler(nullptr);
}

}  // namespace
}  // namespace throng::test
