#include "run/CameraFollow.h"

#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

using namespace throng;

void CameraFollow::onCreate() {
    instance(world()) = Ref<CameraFollow>(this);
    // Made now rather than at the ending line, whose call arrives in the
    // middle of the physics facility's contact dispatch.
    Tweens::of(world());
}

void CameraFollow::onStart() {
    if (target) offset = object().position() - target->position();
}

void CameraFollow::onAfterFrame() {
    // Once a step takes the view to 90 degrees or more it stays there, even
    // when the crowd shrinks again. Without a crowd to read the camera keeps
    // the view it was given.
    if (Camera* c = cam.get(); c && formationManager && c->fieldOfView < 90.0f)
        c->fieldOfView = 60.0f + zoomPerFame * static_cast<float>(formationManager->retunrnTheSize());

    if (Object* t = target.get()) {
        Object& self = object();
        const Vec3 lead = t->localPosition();
        self.setLocalPosition(Vec3(self.localPosition().x, lead.y + offset.y, lead.z + offset.z));
    }
}

void CameraFollow::zoomDownOnEnding() {
    offset = endingOffset;
    Tweens::of(world()).rotateLocal(object(), endingRotation, 0.25f);
}

void CameraFollow::onPodiumRotation() { Tweens::of(world()).rotateLocal(object(), podiumRotation, 0.35f); }

void CameraFollow::showCameraConfetti() {
    if (confetti) confetti->setActive(true);
}
