#pragma once
// Effects are inactive child objects. Playing one shows it and destroys it
// after a fixed time; playing it detached first takes it out of its parent
// (keeping where it is in the world) so it outlives that parent.

#include "platform/core/World.h"

namespace throng {

inline void playEffect(Object& fx, double lifetime) {
    fx.setActive(true);
    fx.world().destroy(fx, lifetime);
}

inline void playDetachedEffect(Object& fx, double lifetime) {
    fx.setParent(nullptr, true);
    playEffect(fx, lifetime);
}

}  // namespace throng
