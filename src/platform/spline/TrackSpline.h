#pragma once
// The track spline: a cubic Bezier spline whose control points sit in the
// object's local space. Consecutive segments share their end points: an open
// spline of S segments has 3S + 1 control points; a closed loop of S segments
// has 3S, its last segment ending at point 0.
//
// The curve parameter t runs from 0 to 1 over the whole spline and gives each
// segment an equal share 1/S, whatever its length; within a segment the
// point is the Bezier point at the fractional part of t * S, and t >= 1 gives
// the end of the last segment. Samples follow the parameter, not arc length.

#include <vector>

#include "platform/scene/Table.h"

namespace throng {

class TrackSpline : public Component {
    THRONG_COMPONENT(TrackSpline)
public:
    std::vector<Vec3> controlPoints;  // local space
    bool closed = false;

    static void describe(Table<TrackSpline>& t) {
        t.setting("controlPoints", &TrackSpline::controlPoints)
            .tooltip("Bezier control points in local space: 3 per segment, plus the end point when open");
        t.setting("closed", &TrackSpline::closed).tooltip("The last segment ends at the first point");
        t.operation("controlPointCount", &TrackSpline::controlPointCount);
    }

    int controlPointCount() const { return static_cast<int>(controlPoints.size()); }
    int segmentCount() const;
    // The local-space point at curve parameter t.
    Vec3 localPointAt(double t) const;
    // World-space point at t, through the object's full transform.
    Vec3 pointAt(double t) const;
    // n world-space points: point i at t = i / (n - 1), or i / n for a closed
    // loop. Nothing for n < 1 or an empty spline.
    std::vector<Vec3> samplePath(int n) const;

protected:
    void onCreate() override;
    void onDrawGizmos(Gizmos& g) override;
};

}  // namespace throng
