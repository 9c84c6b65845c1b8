#pragma once
// An enemy crowd standing in the level. It idles until the crowd leader comes
// within range, then runs straight at the leader; once it has closed to the
// distance it keeps, it stops for good and the runners of the two crowds
// fight it out. Its runners move with it as its descendants.

#include "platform/animation/Animator.h"
#include "platform/scene/Table.h"

class FormationManager;

class Opponent final : public throng::Component {
    THRONG_COMPONENT(Opponent)
public:
    float chaseSpeed = 0;
    throng::Ref<throng::Animator> myAnimator;
    float distanceToKeep = 0;
    float distanceBeforeChase = 0;

    static void describe(throng::Table<Opponent>& t);

    bool isTackling() const { return tacklingPlayer; }
    float measuredDistance() const { return distanceToPlayer; }

protected:
    void onStart() override;
    void onPhysicsStep() override;

private:
    void play(const char* state);

    throng::Vec3 toVector{0.0f};
    float distanceToPlayer = 0;
    bool canMove = true;
    bool tacklingPlayer = false;
    throng::Ref<FormationManager> formationManager;
    float startingChaseSpeed = 0;
};
