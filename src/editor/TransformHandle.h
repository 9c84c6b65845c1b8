#pragma once
// The move, rotate and scale handle on the editor's selection, as pure
// maths over the view's camera, so that it is tested without a window.
//
// Move works along the world's axes, rotate about the world's axes, scale
// along the object's own axes (a scale is the object's own). The handle
// keeps one size on the screen whatever the distance. An axis is hit when
// the pointer is within a few pixels of its drawn arrow, ring or stem.
// A drag follows the pointer exactly: moving keeps the grabbed point of
// the axis under the pointer's ray (the nearest point of the axis line to
// it), rotating follows the pointer's angle round the centre in the ring's
// plane, scaling sets the axis's scale by how far along it the grabbed
// point now is. The results are the object's new local values, through
// its parent's transform.

#include <optional>

#include "editor/OrbitCamera.h"
#include "platform/core/Object.h"
#include "platform/debug/Gizmos.h"

namespace editor {

enum class Tool { Move, Rotate, Scale };

class TransformHandle {
public:
    // The arrows' length and the rings' radius on the screen, and how near
    // the pointer must come, in pixels.
    static constexpr float kScreenLength = 100.0f;
    static constexpr float kHitPixels = 8.0f;

    // The handle's place: the object's world position, its axes in the
    // world (the world's, or the object's own for scale) and its length in
    // world units for this view.
    struct Frame {
        Vec3 origin{0.0f};
        Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        float length = 1.0f;
    };
    static Frame frameOf(const throng::Object& o, Tool tool, const OrbitCamera& cam, int height);

    // The axis (0 x, 1 y, 2 z) under a screen point, or -1.
    static int hitAxis(const throng::Object& o, Tool tool, const OrbitCamera& cam, float x, float y, int width,
                       int height);
    // The handle's lines: x red, y green, z blue, `hot` (the axis under the
    // pointer or held) in yellow.
    static void draw(throng::Gizmos& g, const throng::Object& o, Tool tool, const OrbitCamera& cam, int width,
                     int height, int hot);

    // Grabs `axis` at a screen point; false (and nothing held) when the
    // axis cannot be dragged from this view (it points at the eye).
    bool begin(const throng::Object& o, Tool tool, int axis, const OrbitCamera& cam, float x, float y, int width,
               int height);
    bool active() const { return axis_ >= 0; }
    int axis() const { return axis_; }
    Tool tool() const { return tool_; }
    // The object's new local transform with the pointer at (x, y); the
    // caller sets it.
    struct Result {
        Vec3 localPosition{0.0f};
        throng::Quat localRotation{1, 0, 0, 0};
        Vec3 localScale{1.0f};
    };
    Result drag(const throng::Object& o, const OrbitCamera& cam, float x, float y, int width, int height) const;
    // Drags and sets the object's local transform; true when it changed.
    bool apply(throng::Object& o, const OrbitCamera& cam, float x, float y, int width, int height) const;
    void end() { axis_ = -1; }

private:
    // The grabbed point's parameter along the axis line, or its direction
    // from the centre in the ring's plane.
    std::optional<float> along(const Ray& ray) const;
    std::optional<Vec3> inPlane(const Ray& ray) const;

    int axis_ = -1;
    Tool tool_ = Tool::Move;
    Frame frame_{};
    Vec3 startPosition_{0.0f}, startScale_{1.0f};
    throng::Quat startRotation_{1, 0, 0, 0};  // world
    float startAlong_ = 0.0f;
    Vec3 startDirection_{0.0f};
    float startX_ = 0.0f;
    bool edgeOn_ = false;  // a ring seen edge-on turns by the pointer's x
};

}  // namespace editor
