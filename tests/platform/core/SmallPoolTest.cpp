// Objects and components come from the size-class pool, which would keep a
// released block in its own free list, out of the address sanitizer's sight.
// Under the sanitizer the pool hands out heap blocks instead, so a use after
// free of an object or a component is reported like any other. Compiled
// only under the address sanitizer, where the report is what is tested.

#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "support/Recorder.h"

#if defined(__SANITIZE_ADDRESS__)
#define THRONG_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define THRONG_TEST_UNDER_ASAN 1
#endif
#endif

#if defined(THRONG_TEST_UNDER_ASAN)

namespace throng::test {
namespace {

// The pointer is read through a volatile so the compiler keeps the read.
template <class T>
T* launder(T* p) {
    T* volatile kept = p;
    return kept;
}

TEST(SmallPoolDeathTest, AnObjectUsedAfterItsDestructionIsReported) {
    EXPECT_DEATH(
        {
            World world;
            Object* o = launder(&world.createObject("Doomed"));
            world.destroy(*o);
            world.runFrame(1.0 / 60.0);  // the memory goes at the end of the frame
            volatile bool active = o->activeSelf();
            (void)active;
        },
        "heap-use-after-free");
}

TEST(SmallPoolDeathTest, AComponentUsedAfterItsDestructionIsReported) {
    EXPECT_DEATH(
        {
            CallLog log;
            World world;
            Object& o = world.createObject("Holder");
            Recorder* r = launder(&o.addComponent<Recorder>(log, "R"));
            world.destroyImmediate(o);
            world.runFrame(1.0 / 60.0);
            volatile bool enabled = r->enabled();
            (void)enabled;
        },
        "heap-use-after-free");
}

}  // namespace
}  // namespace throng::test

#endif
