/*
 * Turns each frame's pointer and key input into camera motion, a drag of the handle or of a spline
 * point, or a new selection, and gathers the view and lines that show the result. handleInput
 * settles the drag state first, then passes to press, moveHeld or release, and last works out what
 * lies under the pointer. Every edit sits between the context's beginChange and endChange: a drag
 * opens the pair at its first real change and release closes it, while a segment edit opens and
 * closes it at once.
 */
#include "editor/Viewport.h"

#include "editor/EditorGizmos.h"
#include "editor/Picking.h"
#include "platform/render/Camera.h"

namespace editor {

using throng::Object;
using throng::TrackSpline;

namespace {
const char* toolName(Tool t) {
    switch (t) {
        case Tool::Move:
            return "Move";
        case Tool::Rotate:
            return "Rotate";
        case Tool::Scale:
            return "Scale";
    }
    return "Move";
}

// A destroyed or inactive object counts as no selection, for the handle, the spline and the
// framing alike.
bool liveObject(const Object* o) { return o && !o->isDestroyed() && o->activeInHierarchy(); }
}  // namespace

void Viewport::setTool(Tool t) {
    // A tool changed mid-drag would leave the held axis meaning another thing.
    if (drag_ == Drag::Handle) return;
    tool_ = t;
}

TrackSpline* Viewport::splineOf(const ViewportContext& ctx) {
    if (!liveObject(ctx.selected)) return nullptr;
    TrackSpline* s = ctx.selected->getComponent<TrackSpline>();
    return s && s->enabled() ? s : nullptr;
}

// Yaw and pitch are set before framing, so the scene is framed from the same angle however the
// camera was turned; frameSelection sets neither.
void Viewport::frameScene(ViewportContext& ctx) {
    camera_.yaw = 0.0f;
    camera_.pitch = 35.0f;
    // The size is still 1 by 1 before the first handleInput, which says nothing of the real shape,
    // so 1.6 stands in until both sides exceed 1. A view of 1200 by 600 gives 2.
    const float aspect = width_ > 1 && height_ > 1 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.6f;
    camera_.frame(sceneBounds(ctx.scene), aspect);
}

void Viewport::frameSelection(ViewportContext& ctx) {
    if (!liveObject(ctx.selected)) return;
    const float aspect = width_ > 1 && height_ > 1 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.6f;
    camera_.frame(treeBounds(*ctx.selected), aspect);
}

// Must be called before the write, so that beginChange sees the old values. Only the first call of
// a drag gets through; the flag then stays up until release. A click that moves nothing never
// comes here and so leaves no undo point.
void Viewport::changed(ViewportContext& ctx, const std::string& what) {
    if (changing_) return;
    changing_ = true;
    if (ctx.beginChange) ctx.beginChange(what);
}

void Viewport::handleInput(const ViewportInput& in, ViewportContext& ctx) {
    // At least 1 each way, so the ray, hit and drag maths below are never given an empty view.
    width_ = std::max(in.width, 1);
    height_ = std::max(in.height, 1);
    switch (in.key) {
        case 'w':
            setTool(Tool::Move);
            break;
        case 'e':
            setTool(Tool::Rotate);
            break;
        case 'r':
            setTool(Tool::Scale);
            break;
        case 'f':
            frameSelection(ctx);
            break;
        default:
            break;
    }
    if (in.wheel != 0) camera_.zoom(in.wheel);

    const float dx = haveLast_ ? in.mouseX - lastX_ : 0.0f;
    const float dy = haveLast_ ? in.mouseY - lastY_ : 0.0f;
    // A held axis or point keeps the drag to itself: the right and middle buttons cannot turn it
    // into an orbit or a pan.
    const bool holding = drag_ == Drag::Handle || drag_ == Drag::SplinePoint;
    if (!holding) {
        if (in.rightDown || (in.alt && in.leftDown)) {
            // The first frame of a drag only takes the pointer's place.
            if (drag_ == Drag::Orbit) camera_.orbit(dx, dy);
            drag_ = Drag::Orbit;
        } else if (in.middleDown) {
            if (drag_ == Drag::Pan) camera_.pan(dx, dy, height_);
            drag_ = Drag::Pan;
        } else {
            drag_ = Drag::None;
        }
    }

    // Alt with the left button has already become an orbit above, so it never selects. The press
    // only grabs; the first move comes with a later call.
    if (in.leftPressed && !in.alt && drag_ == Drag::None)
        press(in, ctx);
    else if (in.leftDown && (drag_ == Drag::Handle || drag_ == Drag::SplinePoint))
        moveHeld(in, ctx);
    // The button being up is enough, since the window feeds input only while the pointer is over
    // the view and the release itself may go unseen. A press and release in one call grabs and
    // lets go without a change.
    if ((drag_ == Drag::Handle || drag_ == Drag::SplinePoint) && (in.leftReleased || !in.leftDown)) release(ctx);

    // What is under the pointer, for the highlight.
    hotAxis_ = -1;
    hotPoint_ = -1;
    // Points are tried before axes, the same order as in press, so the highlight shows what a
    // click would try first.
    if (drag_ == Drag::None && liveObject(ctx.selected)) {
        if (const TrackSpline* s = splineOf(ctx))
            hotPoint_ = SplineEditing::hitPoint(*s, camera_, in.mouseX, in.mouseY, width_, height_);
        if (hotPoint_ < 0)
            hotAxis_ = TransformHandle::hitAxis(*ctx.selected, tool_, camera_, in.mouseX, in.mouseY, width_, height_);
    }
    lastX_ = in.mouseX;
    lastY_ = in.mouseY;
    haveLast_ = true;
}

void Viewport::press(const ViewportInput& in, ViewportContext& ctx) {
    const float x = in.mouseX, y = in.mouseY;
    if (liveObject(ctx.selected)) {
        // The spline's points first: the track's first point is often where
        // the handle stands, and the handle's arrows reach beyond it.
        if (TrackSpline* s = splineOf(ctx)) {
            const int p = SplineEditing::hitPoint(*s, camera_, x, y, width_, height_);
            // The point is remembered even when its drag cannot begin, as removeSegment needs only
            // the click.
            if (p >= 0) {
                selectedPoint_ = p;
                pointOf_ = throng::Ref<TrackSpline>(s);
            }
            if (p >= 0 && spline_.begin(*s, p, camera_, x, y, width_, height_)) {
                drag_ = Drag::SplinePoint;
                return;
            }
        }
        const int axis = TransformHandle::hitAxis(*ctx.selected, tool_, camera_, x, y, width_, height_);
        if (axis >= 0 && handle_.begin(*ctx.selected, tool_, axis, camera_, x, y, width_, height_)) {
            drag_ = Drag::Handle;
            return;
        }
    }
    // Reached also when a point or axis was hit but could not be grabbed. A click that hits no
    // object clears the selection.
    const std::optional<PickHit> hit = pick(ctx.scene, camera_.ray(x, y, width_, height_));
    ctx.selected = hit ? hit->object : nullptr;
}

void Viewport::moveHeld(const ViewportInput& in, ViewportContext& ctx) {
    // The selection may go or be switched off in mid-drag; releasing here still closes a change
    // that was opened.
    if (!liveObject(ctx.selected)) {
        release(ctx);
        return;
    }
    Object& o = *ctx.selected;
    if (drag_ == Drag::Handle) {
        const TransformHandle::Result r = handle_.drag(o, camera_, in.mouseX, in.mouseY, width_, height_);
        // Compared exactly, so a pointer held still neither opens an undo point nor writes to the
        // object.
        if (r.localPosition == o.localPosition() && r.localRotation == o.localRotation() &&
            r.localScale == o.localScale())
            return;
        changed(ctx, std::string(toolName(handle_.tool())) + " " + o.name());
        o.setLocalPosition(r.localPosition);
        o.setLocalRotation(r.localRotation);
        o.setLocalScale(r.localScale);
        return;
    }
    TrackSpline* s = splineOf(ctx);
    if (!s) {
        release(ctx);
        return;
    }
    const std::optional<Vec3> target = spline_.targetFor(*s, camera_, in.mouseX, in.mouseY, width_, height_);
    if (!target || *target == s->controlPoints[static_cast<std::size_t>(spline_.index())]) return;
    changed(ctx, "Move control point " + std::to_string(spline_.index()) + " of " + o.name());
    SplineEditing::movePoint(*s, spline_.index(), *target);
}

// Ends either kind of drag without asking which was held. endChange is called only when this drag
// opened a change, which keeps the two calls paired.
void Viewport::release(ViewportContext& ctx) {
    if (changing_ && ctx.endChange) ctx.endChange();
    changing_ = false;
    handle_.end();
    spline_.end();
    drag_ = Drag::None;
}

namespace {
// Runs `edit` on the spline's points; when it changes them, puts the old
// ones back for the undo point to see, then sets the new ones between
// beginChange and endChange.
template <class Edit>
bool splineChange(ViewportContext& ctx, TrackSpline& s, const std::string& what, Edit&& edit) {
    const std::vector<Vec3> before = s.controlPoints;
    // Nothing is put back on this path, so an edit that returns false must have left the points as
    // they were.
    if (!edit(s)) return false;
    std::vector<Vec3> after = std::move(s.controlPoints);
    s.controlPoints = before;
    if (ctx.beginChange) ctx.beginChange(what);
    s.controlPoints = std::move(after);
    if (ctx.endChange) ctx.endChange();
    return true;
}
}  // namespace

bool Viewport::addSegment(ViewportContext& ctx) {
    TrackSpline* s = splineOf(ctx);
    // Refused during any drag, so this change cannot open inside the one a held point may have
    // open.
    if (!s || drag_ != Drag::None) return false;
    return splineChange(ctx, *s, "Add a segment to " + s->object().name(),
                        [](TrackSpline& t) { return SplineEditing::addSegment(t); });
}

bool Viewport::removeSegment(ViewportContext& ctx) {
    TrackSpline* s = splineOf(ctx);
    // The remembered index means something only on the spline that was clicked; on another one it
    // would name an unrelated point.
    if (!s || s != pointOf_.get() || selectedPoint_ < 0 || drag_ != Drag::None) return false;
    const int p = selectedPoint_;
    // Three points on is one segment on, and an anchor belongs to the segment it ends. Point 4
    // gives 4 / 3 = 1; anchor 3 gives 3 / 3 - 1 = 0; point 0 ends no segment and gives 0. The cap
    // keeps the result within the last segment.
    const int segment = std::min(SplineEditing::isAnchor(p) && p > 0 ? p / 3 - 1 : p / 3, s->segmentCount() - 1);
    const bool removed =
        splineChange(ctx, *s, "Remove segment " + std::to_string(segment) + " of " + s->object().name(),
                     [&](TrackSpline& t) { return SplineEditing::removeSegment(t, segment); });
    // The points may now be numbered differently, so another removal needs a fresh click.
    if (removed) selectedPoint_ = -1;
    return removed;
}

throng::ViewOverride Viewport::viewFor(ViewportContext& ctx, int width, int height) const {
    throng::ViewOverride v;
    v.view = camera_.view();
    v.projection = camera_.projection(width, height);
    // Only the background is taken from the scene's camera; the view and projection are the
    // editor's own.
    if (const throng::Camera* c = throng::Camera::main(ctx.world)) v.background = c->background;
    v.worldOnly = true;
    v.hazeOffset = camera_.distance;
    return v;
}

std::vector<throng::Gizmos::Line> Viewport::linesFor(ViewportContext& ctx, int /*width*/, int height) const {
    throng::Gizmos g;
    collectEditorGizmos(ctx.world, ctx.scene, ctx.selected, g);
    if (const TrackSpline* s = splineOf(ctx)) {
        // The held point, else the one under the pointer, else the one
        // last clicked.
        int hot = spline_.active() ? spline_.index() : hotPoint_;
        if (hot < 0 && pointOf_.get() == s) hot = selectedPoint_;
        SplineEditing::draw(g, *s, camera_, height, hot);
    }
    return g.lines();
}

// handleInput clears hotAxis_ while an axis is held, so the highlight then comes from the handle
// itself.
std::vector<throng::Gizmos::Line> Viewport::handleLinesFor(ViewportContext& ctx, int width, int height) const {
    throng::Gizmos g;
    if (liveObject(ctx.selected))
        TransformHandle::draw(g, *ctx.selected, tool_, camera_, width, height,
                              handle_.active() ? handle_.axis() : hotAxis_);
    return g.lines();
}

}  // namespace editor
