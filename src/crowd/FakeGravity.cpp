#include "crowd/FakeGravity.h"

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

using namespace throng;

void FakeGravity::onPhysicsStep() {
    Body* body = rb.get();
    if (!body) return;
    // The engine's gravity already pulls once; this adds the other
    // (fakeGravity - 1) times.
    const float g = PhysicsWorld::of(world()).gravity().y;
    body->addForce(Vec3(0, 1, 0) * g * (fakeGravity - 1.0f) * world().fixedDeltaTime(), ForceMode::VelocityChange);
}
