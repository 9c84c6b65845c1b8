#pragma once
// Keeps its object at a target's position less an offset each frame, as an
// item held in a character's hand. The object's rotation is its own.

#include "platform/scene/Table.h"

class FollowHand : public throng::Component {
    THRONG_COMPONENT(FollowHand)
public:
    static void describe(throng::Table<FollowHand>& t) {
        t.setting("target", &FollowHand::target).tooltip("The object to follow");
        t.setting("offset", &FollowHand::offset).tooltip("Subtracted from the target's world position");
    }

protected:
    void onFrame() override;

private:
    throng::Ref<throng::Object> target;
    throng::Vec3 offset{0.0f};
};
