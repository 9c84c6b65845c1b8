#pragma once
// Editing a TrackSpline in the view: its control points drawn as small
// boxes (the segments' end points larger than their handles, with lines
// from each end point to its handles), picked on the screen and dragged in
// the plane of the track: the point keeps its local y and moves in local x
// and z. Moving an end point takes its two handles with it, and moving a
// handle turns the handle across the end point to stay opposite it (its
// length kept), so the curve's tangent stays continuous there.
//
// Segments: an open spline of S segments holds 3S + 1 points, a closed one
// 3S. addSegment appends one (open: continuing the last one's direction and
// length; closed: the closing segment is split in two, which keeps the
// loop's shape), removeSegment takes one out and never leaves fewer than
// one.

#include <optional>

#include "editor/OrbitCamera.h"
#include "platform/debug/Gizmos.h"
#include "platform/spline/TrackSpline.h"

namespace editor {

class SplineEditing {
public:
    // How near the pointer must come to a point, and the boxes' size, in
    // pixels.
    static constexpr float kHitPixels = 9.0f;
    static constexpr float kAnchorPixels = 8.0f;
    static constexpr float kHandlePixels = 5.0f;

    // Whether point i ends a segment (the rest are handles).
    static bool isAnchor(int i) { return i % 3 == 0; }

    // The point under a screen point (the nearest to the eye among those
    // within reach), or -1.
    static int hitPoint(const throng::TrackSpline& spline, const OrbitCamera& cam, float x, float y, int width,
                        int height);
    // The points and their tangent lines; `hot` (under the pointer or held)
    // highlighted.
    static void draw(throng::Gizmos& g, const throng::TrackSpline& spline, const OrbitCamera& cam, int height, int hot);

    // Sets point i (local space), with the end point and handle rules above.
    static void movePoint(throng::TrackSpline& spline, int index, const Vec3& local);
    // False (the spline untouched) when its point count is not a whole
    // number of segments.
    static bool addSegment(throng::TrackSpline& spline);
    // False when `index` names no segment or only one is left.
    static bool removeSegment(throng::TrackSpline& spline, int index);

    // A drag of point `index` from a screen point; false when the track's
    // plane cannot be seen from here (edge-on).
    bool begin(const throng::TrackSpline& spline, int index, const OrbitCamera& cam, float x, float y, int width,
               int height);
    bool active() const { return index_ >= 0; }
    int index() const { return index_; }
    // Where the held point goes with the pointer at (x, y), local; none
    // when nothing is held or the plane is not under the pointer.
    std::optional<Vec3> targetFor(const throng::TrackSpline& spline, const OrbitCamera& cam, float x, float y,
                                  int width, int height) const;
    // Moves the held point to where the pointer is; true when it changed.
    bool drag(throng::TrackSpline& spline, const OrbitCamera& cam, float x, float y, int width, int height) const;
    void end() { index_ = -1; }

private:
    std::optional<Vec3> localUnder(const throng::TrackSpline& spline, const OrbitCamera& cam, float x, float y,
                                   int width, int height) const;

    int index_ = -1;
    float localY_ = 0.0f;
    Vec3 grabOffset_{0.0f};  // from the grabbed point on the plane to the point, local
};

}  // namespace editor
