#include "run/PlayerMovement.h"

#include <cmath>

#include "flow/CoreLoopUi.h"
#include "flow/RunEnded.h"
#include "level_objects/ContactRoles.h"
#include "level_objects/EndingPodium.h"
#include "level_objects/EndingStair.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "run/CameraFollow.h"

using namespace throng;

void PlayerMovement::onCreate() { instance(world()) = Ref<PlayerMovement>(this); }

void PlayerMovement::onStart() {
    world().app().targetFrameRate = 60;
    swerveInputSystem = Ref<SwerveInputSystem>(object().getComponent<SwerveInputSystem>());
    formationManager = Ref<FormationManager>(object().getComponentInChildren<FormationManager>());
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
        float d = dragSpeed * factor * step;
        // A step the floats cannot hold moves the leader nowhere: an infinite
        // one turns into NaN as it is rotated into the parent's space.
        if (!std::isfinite(d)) d = 0;
        const Vec3 before = self.localPosition();
        self.translate(Vec3(d, 0, 0), Space::Self);
        Vec3 local = self.localPosition();
        if (!std::isfinite(local.x) || !std::isfinite(local.y) || !std::isfinite(local.z)) local = before;
        // A NaN passes both comparisons of the clamp; it never gets that far.
        if (std::isnan(local.x)) local.x = xMin;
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
    if (formationManager) formationManager->doTheEndingFormation();
    play("Idle");
    if (CameraFollow* camera = CameraFollow::instance(world()).get()) camera->zoomDownOnEnding();
    hasReachedEndingLine = true;
    moveSpeed *= 1.25f;
}

float PlayerMovement::returnPercetnageSplineComplete() {
    return customSplineFollower ? customSplineFollower->returnPercentage() : 0.0f;
}

void PlayerMovement::onCollisionEnter(Collider& other) {
    if (contact::roleOf<EndingPodium>(other) && !hasWon) {
        hasWon = true;
        startRoutine(stopOnPodium());
    }
    // Every stair contact is passed on; the stair grants only its first.
    if (auto* stair = contact::roleOf<EndingStair>(other)) stair->onSteppingTheStair();
}

Routine PlayerMovement::stopOnPodium() {
    co_await wait(0.8);
    stopMoving();
    play("Win");
    if (CameraFollow* camera = CameraFollow::instance(world()).get()) camera->onPodiumRotation();
    if (formationManager) formationManager->destroyRemainingOnPodium();
    co_await wait(0.25);
    // Recorded and sent too, so a run's report shows when the win was asked for.
    world().events().send(RunEnded{true});
    world().record("screens", "onWinningGame", &object());
    if (CoreLoopUi* ui = CoreLoopUi::instance(world()).get()) ui->onWinningGame();
    if (CameraFollow* camera = CameraFollow::instance(world()).get()) camera->showCameraConfetti();
}
