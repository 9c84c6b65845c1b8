#pragma once
// Makes a body fall as if gravity were `fakeGravity` times as strong: each
// physics step it adds the missing part of that pull as a change of
// velocity, whatever the body's mass. A factor of 1 adds nothing; below 1
// the body falls more slowly than under gravity alone.

#include "platform/physics/Body.h"
#include "platform/scene/Table.h"

class FakeGravity : public throng::Component {
    THRONG_COMPONENT(FakeGravity)
public:
    static void describe(throng::Table<FakeGravity>& t) {
        t.setting("rb", &FakeGravity::rb).tooltip("The body to pull down");
        t.setting("fakeGravity", &FakeGravity::fakeGravity)
            .tooltip("How many times the engine's gravity the body falls by");
    }

protected:
    void onPhysicsStep() override;

private:
    throng::Ref<throng::Body> rb;
    float fakeGravity = 10;
};
