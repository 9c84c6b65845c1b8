#pragma once
// Turns sideways dragging of the primary pointer into a pixel delta per
// rendered frame, read by the leader in its physics steps.

#include "platform/scene/Table.h"

class SwerveInputSystem final : public throng::Component {
    THRONG_COMPONENT(SwerveInputSystem)
public:
    static void describe(throng::Table<SwerveInputSystem>& t) {
        t.state("_lastFrameFingerPositionX", &SwerveInputSystem::_lastFrameFingerPositionX);
        t.state("_moveFactorX", &SwerveInputSystem::_moveFactorX);
        t.operation("MoveFactorX", &SwerveInputSystem::MoveFactorX);
    }

    // Pixels the pointer moved right during the last rendered frame; 0 after
    // a release.
    float MoveFactorX() const { return _moveFactorX; }

protected:
    void onFrame() override;

private:
    float _lastFrameFingerPositionX = 0;
    float _moveFactorX = 0;
};
