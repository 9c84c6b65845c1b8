#include "run/SwerveInputSystem.h"

#include "platform/core/World.h"

void SwerveInputSystem::onFrame() {
    const throng::Input& in = world().input();
    const float x = in.pointerPosition().x;
    if (in.pointerPressed()) {
        // A press only takes the reference position; the delta stays as it was.
        _lastFrameFingerPositionX = x;
    } else if (in.pointerHeld()) {
        _moveFactorX = x - _lastFrameFingerPositionX;
        _lastFrameFingerPositionX = x;
    } else if (in.pointerReleased()) {
        _moveFactorX = 0;
    }
}
