#include "layout_toolkit/Rotate.h"

#include "platform/core/World.h"

using namespace throng;

void Rotate::onFrame() {
    // A turn in the object's own frame: applied after its rotation.
    const float degrees = Speed * world().deltaTime();
    object().setLocalRotation(object().localRotation() * vec::fromEuler(Vec3(0.0f, degrees, 0.0f)));
}
