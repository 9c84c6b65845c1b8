#pragma once
// Half a second after its object is created, turns it to a fixed heading
// over a quarter of a second: the pose the character's rig settles into.

#include "platform/scene/Table.h"

class FixIK : public throng::Component {
    THRONG_COMPONENT(FixIK)
public:
    // Kept for the level files; the heading is the rig's, not a setting.
    throng::Vec3 angleToSet{0.0f};

    static void describe(throng::Table<FixIK>& t) {
        t.setting("angleToSet", &FixIK::angleToSet).tooltip("Not used: the heading is fixed at (0, -130, 0)");
    }

    static constexpr throng::Vec3 kHeading{0.0f, -130.0f, 0.0f};

protected:
    void onCreate() override;

private:
    throng::Routine delayedChangeIk();
};
