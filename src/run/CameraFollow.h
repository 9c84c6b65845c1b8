#pragma once
// The game camera (a scene singleton). After each frame it widens the view
// with the player's crowd and keeps its place behind the crowd leader; at
// the ending line and on the podium it changes its framing.
//
// The camera and its target (the leader) share a parent, the object the
// track follower moves, and the camera is placed in that parent's frame: it
// rides along the track, copies the leader's height and forward position
// plus the offset, and keeps its own sideways position, so the swerve never
// shakes the view.

#include "crowd/FormationManager.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/scene/Table.h"

class CameraFollow : public throng::Component {
    THRONG_COMPONENT(CameraFollow)
public:
    throng::Ref<throng::Object> target;
    throng::Ref<throng::Camera> cam;
    float zoomPerFame = 0;
    throng::Vec3 endingOffset{0.0f};
    throng::Vec3 endingRotation{0.0f};
    throng::Vec3 podiumRotation{0.0f};
    throng::Ref<throng::Object> confetti;
    throng::Ref<FormationManager> formationManager;

    // This world's one CameraFollow (see World::singleton).
    static throng::Ref<CameraFollow>& instance(throng::World& world) { return world.singleton<CameraFollow>(); }

    static void describe(throng::Table<CameraFollow>& t) {
        t.setting("target", &CameraFollow::target).tooltip("The crowd leader; shares the camera's parent");
        t.setting("cam", &CameraFollow::cam).tooltip("The camera whose field of view widens with the crowd");
        t.setting("zoomPerFame", &CameraFollow::zoomPerFame)
            .tooltip("Degrees of vertical field of view added per runner, from 60; stops once at 90 or more");
        t.setting("endingOffset", &CameraFollow::endingOffset)
            .tooltip("Offset from the leader from the ending line on");
        t.setting("endingRotation", &CameraFollow::endingRotation)
            .tooltip("Local Euler angles the camera turns to at the ending line");
        t.setting("podiumRotation", &CameraFollow::podiumRotation)
            .tooltip("Local Euler angles the camera turns to on the podium");
        t.setting("confetti", &CameraFollow::confetti).tooltip("Inactive effect shown at the win");
        t.setting("formationManager", &CameraFollow::formationManager).tooltip("The player's crowd");
        t.state("offset", &CameraFollow::offset);
        t.operation("zoomDownOnEnding", &CameraFollow::zoomDownOnEnding);
        t.operation("onPodiumRotation", &CameraFollow::onPodiumRotation);
        t.operation("showCameraConfetti", &CameraFollow::showCameraConfetti);
    }

    // The leader stopped at the ending line.
    void zoomDownOnEnding();
    // The leader stands on the podium.
    void onPodiumRotation();
    void showCameraConfetti();

    const throng::Vec3& currentOffset() const { return offset; }

protected:
    void onCreate() override;
    void onStart() override;
    void onAfterFrame() override;

private:
    throng::Vec3 offset{0.0f};
};
