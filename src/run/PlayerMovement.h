#pragma once
// The crowd leader (a scene singleton). It starts and stops the track
// follower that carries it, applies the swerve delta sideways within limits
// each physics step, handles the ending line (stop, tower, camera, speed-up)
// and reacts to contacts with the podium.
//
// The leader is a child of the follower's object, so its sideways offset is
// its x relative to that parent.

#include "crowd/FormationManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/World.h"
#include "platform/physics/Body.h"
#include "platform/scene/Table.h"
#include "run/CustomSplineFollower.h"
#include "run/SwerveInputSystem.h"

class PlayerMovement final : public throng::Component {
    THRONG_COMPONENT(PlayerMovement)
public:
    float xMin = 0;
    float xMax = 0;
    float moveSpeed = 0;
    float dragSpeed = 0;
    throng::Ref<throng::Body> rb;
    throng::Ref<throng::Animator> myAnim;
    throng::Ref<CustomSplineFollower> customSplineFollower;

    // This world's one PlayerMovement (see World::singleton).
    static throng::Ref<PlayerMovement>& instance(throng::World& world) { return world.singleton<PlayerMovement>(); }

    static void describe(throng::Table<PlayerMovement>& t) {
        t.setting("xMin", &PlayerMovement::xMin).tooltip("Lowest sideways offset from the track's centre");
        t.setting("xMax", &PlayerMovement::xMax).tooltip("Highest sideways offset from the track's centre");
        t.setting("moveSpeed", &PlayerMovement::moveSpeed).tooltip("Forward speed of the ending run, units/s");
        t.setting("dragSpeed", &PlayerMovement::dragSpeed)
            .tooltip("Sideways units per pixel of drag per second of physics time");
        t.setting("rb", &PlayerMovement::rb);
        t.setting("myAnim", &PlayerMovement::myAnim);
        t.setting("customSplineFollower", &PlayerMovement::customSplineFollower);
        t.state("swerveInputSystem", &PlayerMovement::swerveInputSystem);
        t.state("canMove", &PlayerMovement::canMove);
        t.state("hasReachedEndingLine", &PlayerMovement::hasReachedEndingLine);
        t.state("hasWon", &PlayerMovement::hasWon);
        t.state("formationManager", &PlayerMovement::formationManager);
        t.operation("stopMoving", &PlayerMovement::stopMoving);
        t.operation("continueMoving", &PlayerMovement::continueMoving);
        t.operation("onFirstClick", &PlayerMovement::onFirstClick);
        t.operation("onReachingFinishLine", &PlayerMovement::onReachingFinishLine);
        t.operation("returnPercetnageSplineComplete", &PlayerMovement::returnPercetnageSplineComplete);
    }

    void stopMoving();
    void continueMoving();
    void onFirstClick() { continueMoving(); }
    void onReachingFinishLine();
    float returnPercetnageSplineComplete();

    bool isMoving() const { return canMove; }
    bool reachedEndingLine() const { return hasReachedEndingLine; }
    bool won() const { return hasWon; }
    FormationManager* crowd() const { return formationManager.get(); }

protected:
    void onCreate() override;
    void onStart() override;
    void onPhysicsStep() override;
    void onCollisionEnter(throng::Collider& other) override;

private:
    throng::Routine stopOnPodium();
    void play(const char* state);

    throng::Ref<SwerveInputSystem> swerveInputSystem;
    bool canMove = false;
    bool hasReachedEndingLine = false;
    bool hasWon = false;
    throng::Ref<FormationManager> formationManager;
};
