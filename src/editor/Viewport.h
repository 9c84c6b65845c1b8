#pragma once
// The editor's view of the edited world: the one piece the editor's window
// uses. It owns the orbiting camera, the transform handle and the spline
// point drag; the window feeds it the pointer and keys while the pointer is
// over the view and the interface does not want them, and asks it to set
// up the renderer before each frame is drawn.
//
// Controls: right drag, or Alt and left drag, orbits; middle drag pans;
// the wheel zooms toward the target; W, E and R pick move, rotate and
// scale; F frames the selection. A left click on a handle axis or a
// spline point of the selection drags it; anywhere else it selects the
// object under the pointer, or nothing.
//
// Nothing here draws or speaks GL: prepareDraw only hands the renderer a
// view and lines, so the rest is tested headless.

#include <functional>
#include <string>
#include <vector>

#include "editor/OrbitCamera.h"
#include "editor/SplineEditing.h"
#include "editor/TransformHandle.h"
#include "platform/core/World.h"
#include "platform/debug/Gizmos.h"
#include "platform/render/gl/GlRenderer.h"

namespace editor {

// Mouse and keys for the view, in window pixels from the top-left, fed by the window only when
// the pointer is over the view and the interface does not want it.
struct ViewportInput {
    float mouseX = 0, mouseY = 0;
    bool leftDown = false, leftPressed = false, leftReleased = false;
    bool rightDown = false, middleDown = false;
    float wheel = 0;  // notches, positive away from the user
    bool alt = false, shift = false, ctrl = false;
    int width = 1, height = 1;  // the view's size in pixels
    char key = 0;               // 'w' move, 'e' rotate, 'r' scale, 'f' frame the selection, 0 none
};

// What the view may change in the edited document.
struct ViewportContext {
    throng::World& world;
    const throng::Scene& scene;
    throng::Object* selected = nullptr;                        // in: the selection; out: picked by a click
    std::function<void(const std::string& what)> beginChange;  // before the first change of a drag (undo point)
    std::function<void()> endChange;                           // when the drag ends
};

class Viewport {
public:
    void handleInput(const ViewportInput& in, ViewportContext& ctx);
    // Sets the renderer's view override and lines for this frame.
    void prepareDraw(throng::GlRenderer& renderer, ViewportContext& ctx, int width, int height) {
        renderer.setViewOverride(viewFor(ctx, width, height));
        renderer.setLines(linesFor(ctx, width, height));
        renderer.setOverlayLines(handleLinesFor(ctx, width, height));
    }
    OrbitCamera& camera() { return camera_; }
    const OrbitCamera& camera() const { return camera_; }
    Tool tool() const { return tool_; }
    void setTool(Tool t);
    // Frames the whole scene (on open).
    void frameScene(ViewportContext& ctx);
    // Frames the selection, as F does.
    void frameSelection(ViewportContext& ctx);

    // What prepareDraw hands the renderer: the camera's view, the scene
    // camera's sky (or the default one) and a haze that starts beyond the
    // target; the frame's guide lines; and the handle, drawn over all.
    throng::ViewOverride viewFor(ViewportContext& ctx, int width, int height) const;
    std::vector<throng::Gizmos::Line> linesFor(ViewportContext& ctx, int width, int height) const;
    std::vector<throng::Gizmos::Line> handleLinesFor(ViewportContext& ctx, int width, int height) const;

    // The selected track's segments, each one undo point (beginChange and
    // endChange around it): one added after the last, or the one the last
    // clicked control point belongs to removed (an end point between two
    // segments counts with the one it ends). False, with nothing changed,
    // when the selection has no spline, no point was clicked, or the
    // spline refuses (see SplineEditing).
    bool addSegment(ViewportContext& ctx);
    bool removeSegment(ViewportContext& ctx);
    // The control point last clicked on the selection's spline, or -1.
    int selectedPoint() const { return selectedPoint_; }

    // What a left drag is doing, for the window (a cursor, a status line).
    enum class Drag { None, Orbit, Pan, Handle, SplinePoint };
    Drag dragging() const { return drag_; }

private:
    // The selection's spline, when it has one.
    static throng::TrackSpline* splineOf(const ViewportContext& ctx);
    void press(const ViewportInput& in, ViewportContext& ctx);
    void moveHeld(const ViewportInput& in, ViewportContext& ctx);
    void release(ViewportContext& ctx);
    void changed(ViewportContext& ctx, const std::string& what);

    OrbitCamera camera_;
    Tool tool_ = Tool::Move;
    TransformHandle handle_;
    SplineEditing spline_;
    Drag drag_ = Drag::None;
    bool changing_ = false;  // beginChange called for the drag under way
    float lastX_ = 0, lastY_ = 0;
    bool haveLast_ = false;
    // Under the pointer, for the highlight.
    int hotAxis_ = -1, hotPoint_ = -1;
    int selectedPoint_ = -1;
    throng::Ref<throng::TrackSpline> pointOf_;  // whose point that is
    int width_ = 1, height_ = 1;
};

}  // namespace editor
