/*
 * Measures the distance to the crowd leader in each physics step and moves the opponent straight
 * at the leader while in range, until it gets close enough to stop for good. The step relies on
 * onStart for the crowd and the base speed.
 */
#include "level_objects/Opponent.h"

#include "crowd/FormationManager.h"
#include "platform/core/World.h"
#include "run/PlayerMovement.h"

using namespace throng;

void Opponent::describe(Table<Opponent>& t) {
    t.setting("chaseSpeed", &Opponent::chaseSpeed).tooltip("Speed of the chase, units/s");
    t.setting("myAnimator", &Opponent::myAnimator).tooltip("The lead character's animator");
    t.setting("distanceToKeep", &Opponent::distanceToKeep)
        .tooltip("Distance to the leader at which the opponent stops for good");
    t.setting("distanceBeforeChase", &Opponent::distanceBeforeChase)
        .tooltip("The chase runs only while the leader is closer than this");
    t.state("toVector", &Opponent::toVector);
    t.state("distanceToPlayer", &Opponent::distanceToPlayer);
    t.state("canMove", &Opponent::canMove);
    t.state("tacklingPlayer", &Opponent::tacklingPlayer);
    t.state("formationManager", &Opponent::formationManager);
    t.state("startingChaseSpeed", &Opponent::startingChaseSpeed);
}

void Opponent::play(const char* state) {
    if (myAnimator) myAnimator->play(state);
}

void Opponent::onStart() {
    play("Idle");
    formationManager = Ref<FormationManager>(object().getComponentInChildren<FormationManager>());
    // Kept because the tackling branch multiplies this value, not the current speed: a speed of 3
    // becomes 15 and stays 15 however many steps repeat it.
    startingChaseSpeed = chaseSpeed;
}

void Opponent::onPhysicsStep() {
    PlayerMovement* leader = PlayerMovement::instance(world()).get();
    if (!leader) return;
    Object& self = object();
    const Vec3 target = leader->object().position();
    // In three dimensions: a leader above or below is that much farther.
    distanceToPlayer = vec::distance(self.position(), target);

    // Tested before the chase, so the step that finds the leader close enough no longer moves.
    // Nothing here sets canMove again. With 2 to keep and 10 to chase, the opponent waits at 12,
    // runs at 8 and stops at 2.
    if (distanceToPlayer <= distanceToKeep && canMove) {
        canMove = false;
        play("Idle");
        tacklingPlayer = true;
    }

    if (distanceToPlayer > 0 && distanceToPlayer < distanceBeforeChase && canMove) {
        toVector = target + Vec3(0, 0, distanceToKeep);
        play("Walking");
        self.setPosition(vec::moveTowards(self.position(), target, chaseSpeed * world().fixedDeltaTime()));
    }

    // A tackling opponent never moves again, so the raised speed only shows
    // in its state; it is kept for a lunge the design may add.
    if (tacklingPlayer && formationManager && !formationManager->returnIsDead()) chaseSpeed = startingChaseSpeed * 5;
}
