#include "crowd/FixIK.h"

#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

using namespace throng;

void FixIK::onCreate() { startRoutine(delayedChangeIk()); }

Routine FixIK::delayedChangeIk() {
    co_await wait(0.5);
    // The routine ends here; the turn runs on by itself.
    Tweens::of(world()).rotateWorld(object(), kHeading, 0.25f);
}
