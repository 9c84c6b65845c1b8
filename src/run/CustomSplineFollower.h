#pragma once
// Carries the crowd leader along the track. Before the first frame it samples
// the track spline once into as many world-space points as the spline has
// control points; each physics step it turns toward the current point and
// moves straight toward it at a fixed speed, passing on to the next point
// when it is close. It advances by points, not by distance or curve
// parameter, and ignores the track's height.

#include <vector>

#include "platform/scene/Table.h"
#include "platform/spline/TrackSpline.h"

class CustomSplineFollower final : public throng::Component {
    THRONG_COMPONENT(CustomSplineFollower)
public:
    float moveSpeed = 0;
    throng::Ref<throng::TrackSpline> splineHolder;

    static void describe(throng::Table<CustomSplineFollower>& t) {
        t.setting("moveSpeed", &CustomSplineFollower::moveSpeed)
            .tooltip("World units per second along the track; also sets how fast it turns");
        t.setting("splineHolder", &CustomSplineFollower::splineHolder).tooltip("The track spline to follow");
        t.state("allPoints", &CustomSplineFollower::allPoints);
        t.state("toPos", &CustomSplineFollower::toPos);
        t.state("currentIndex", &CustomSplineFollower::currentIndex);
        t.state("shouldMove", &CustomSplineFollower::shouldMove);
        t.state("differenceChached", &CustomSplineFollower::differenceChached);
        t.state("firstDifference", &CustomSplineFollower::firstDifference);
        t.operation("canMove", &CustomSplineFollower::canMove);
        t.operation("cannotMove", &CustomSplineFollower::cannotMove);
        t.operation("returnPercentage", &CustomSplineFollower::returnPercentage);
    }

    void canMove() { shouldMove = true; }
    void cannotMove() { shouldMove = false; }
    // Straight-line progress from the world origin toward the track's last
    // sample; not clamped. Writes a diagnostic line to the log on every call.
    float returnPercentage();

    const std::vector<throng::Vec3>& points() const { return allPoints; }
    int index() const { return currentIndex; }
    bool isMoving() const { return shouldMove; }

protected:
    void onStart() override;
    void onPhysicsStep() override;

private:
    int sampleCount() const { return splineHolder ? splineHolder->controlPointCount() : 0; }

    std::vector<throng::Vec3> allPoints;
    throng::Vec3 toPos{0.0f};
    int currentIndex = 1;
    bool shouldMove = false;
    bool differenceChached = false;
    float firstDifference = 0;
};
