#include "run/PlayerMovement.h"

#include "level_objects/EndingPodium.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

using namespace throng;

void PlayerMovement::onCreate() { instance = Ref<PlayerMovement>(this); }

void PlayerMovement::onStart() {
    world().app().targetFrameRate = 60;
    swerveInputSystem = Ref<SwerveInputSystem>(object().getComponent<SwerveInputSystem>());
    // The player's crowd manager joins here when the crowd arrives.
}

void PlayerMovement::play(const char* state) {
    if (myAnim) myAnim->play(state);
}

void PlayerMovement::onPhysicsStep() {
    if (!canMove) return;
    Object& self = object();
    const float step = world().fixedDeltaTime();
    if (world().input().pointerHeld()) {
        const float factor = swerveInputSystem ? swerveInputSystem->MoveFactorX() : 0.0f;
        const float d = dragSpeed * factor * step;
        self.translate(Vec3(d, 0, 0), Space::Self);
        Vec3 local = self.localPosition();
        local.x = local.x < xMin ? xMin : (local.x > xMax ? xMax : local.x);
        self.setLocalPosition(local);
    }
    if (hasReachedEndingLine) self.setPosition(self.position() + self.forward() * moveSpeed * step);
}

void PlayerMovement::stopMoving() {
    canMove = false;
    if (customSplineFollower) customSplineFollower->cannotMove();
}

void PlayerMovement::continueMoving() {
    canMove = true;
    if (customSplineFollower) customSplineFollower->canMove();
    play("Walking");
}

void PlayerMovement::onReachingFinishLine() {
    stopMoving();
    // The crowd's tower formation and the camera's ending framing hook in here.
    play("Idle");
    hasReachedEndingLine = true;
    moveSpeed *= 1.25f;
}

float PlayerMovement::returnPercetnageSplineComplete() {
    return customSplineFollower ? customSplineFollower->returnPercentage() : 0.0f;
}

void PlayerMovement::onCollisionEnter(Collider& other) {
    if (other.object().getComponent<EndingPodium>() && !hasWon) {
        hasWon = true;
        startRoutine(stopOnPodium());
    }
    // Stair contacts are passed to the stairs here once they exist.
}

Routine PlayerMovement::stopOnPodium() {
    co_await wait(0.8);
    stopMoving();
    play("Win");
    co_await wait(0.25);
    // The win screen and the confetti are requested here once they exist.
}
