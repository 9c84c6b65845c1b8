/*
 * Turns a component's state changes into calls on its world, which runs the callbacks and owns the
 * routines. Everything here goes through object_, so it must be set first.
 */
#include "platform/core/Component.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace throng {

Component::~Component() = default;

World& Component::world() const { return object_->world(); }

std::string_view Component::typeName() const { return type_->name; }

bool Component::isLive() const { return enabled_ && object_->activeInHierarchy() && !isDestroyed(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // A destroyed component keeps the new flag but the world is not told.
    if (isDestroyed()) return;
    if (on) {
        // On an inactive object only the flag changes.
        if (object_->activeInHierarchy()) world().componentBecameActive(*this);
    } else if (live_) {
        // Testing live_ rather than the hierarchy pairs this with an earlier activation.
        world().componentBecameInactive(*this);
    }
}

void Component::startRoutine(Routine routine) {
    if (!world().runs(*this)) {
        log().warn("{} on '{}': a routine was not started because the scene is being edited", typeName(),
                   world().pathOf(*object_));
        return;
    }
    // Only the object's activity counts: a disabled component can still start routines.
    if (isDestroyed() || !object_->activeInHierarchy()) {
        log().warn("{} on '{}': a routine was not started because the object is inactive", typeName(),
                   world().pathOf(*object_));
        return;
    }
    World& w = world();
    w.routines_.start(*this, std::move(routine), w.time(), w.frameCount());
}

void Component::stopAllRoutines() { world().routines_.cancelOwnedBy(*this); }

}  // namespace throng
