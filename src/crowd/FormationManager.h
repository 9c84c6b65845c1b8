#pragma once
// A crowd: the runners that are the direct children of this object (the
// crowd root). Each frame it recounts them, shows the count, sizes the
// crowd's sphere collider to the count and decides whether the crowd is
// wiped out or, for the player's crowd, whether the level is won or lost.
// Portals add and remove runners through it, one at a time over half a
// second. At the ending line it stacks the player's crowd into a tower under
// the leader and then sends the leader on up the stairs.
//
// Only direct children count, and they are counted anew every frame: a
// destroyed runner stops counting at the end of its frame, a detached one at
// once. Nothing else may be placed under a crowd root.

#include "crowd/CirclePositioner.h"
#include "platform/animation/Animator.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/Table.h"

class PlayerMovement;

class FormationManager final : public throng::Component {
    THRONG_COMPONENT(FormationManager)
public:
    // The crowd created last in `world` (see World::singleton); nothing reads
    // it, several crowds share a scene.
    static throng::Ref<FormationManager>& instance(throng::World& world) { return world.singleton<FormationManager>(); }

    static void describe(throng::Table<FormationManager>& t);

    // Portals. Dropped, not queued, while a routine of the same kind runs or
    // once the crowd has won or is dead; gains only reach the player's crowd.
    void spawnXNumberOfCrowd(int num);
    void destroyXNumberOfCrowd(int num);
    // True while a gain is being added; portals ignore the crowd meanwhile.
    bool checkIfExpanding() const { return !canSpawn; }

    // The count as taken in the latest frame (the camera's zoom).
    int retunrnTheSize() const { return currentSizeOfCrowd; }
    bool returnIsDead() const { return isDead; }
    // Runners may drop off the tower only once it is complete.
    bool checkIfEndingHasFormed() const { return hasEndingFormed; }
    bool isPlayerCrowd() const { return isPlayer; }

    // The leader, once stopped at the ending line.
    void doTheEndingFormation();
    // The leader reached the podium with runners left: they stay as they are.
    void destroyRemainingOnPodium() {}

    // The outcome checks of every frame.
    void checkIfDead();
    void checkForPlayerDeathCondition();

protected:
    void onCreate() override;
    void onStart() override;
    void onFrame() override;

private:
    throng::Routine delayedSpawn(float num);
    throng::Routine delayedDestroy(float num);
    throng::Routine delayedEndingFormation();
    void play(const char* state);
    bool lineCrossed() const;

    // Settings.
    bool isPlayer = false;
    throng::Ref<throng::SphereCollider> sphereCollider;
    float crowdPerMeter = 1.0f;
    throng::Template crowdToSpawn;
    throng::Ref<throng::Object> counterHolder;
    throng::Ref<throng::TextLabel> countText;
    throng::Ref<throng::Animator> myAnimator;

    // Run-time state.
    int currentSizeOfCrowd = 0;
    bool canSpawn = true;
    bool canDestroy = true;
    bool isDead = false;
    bool hasWon = false;
    bool hasEndingFormed = false;
    bool firstGateDone = false;
    float minColliderRadius = 0.0f;
    throng::Ref<CirclePositioner> circlePositioner;
    throng::Ref<PlayerMovement> playerMovement;
};
