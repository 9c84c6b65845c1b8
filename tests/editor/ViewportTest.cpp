// The editor's view driven as the window drives it, frame by frame: a
// click selects what is under the pointer, a drag of the move handle moves
// the selection with one undo point for the whole drag, a drag of a spline
// point moves it, and the camera's drags change nothing in the scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/Viewport.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/spline/TrackSpline.h"
#include "support/MathMatchers.h"

namespace editor {
namespace {

using throng::Object;

constexpr int kViewW = 800, kViewH = 600;

class ViewportTest : public ::testing::Test {
protected:
    // Puts a cube at the origin with the eye 10 units behind it, looking along +z, so the cube and
    // its handle's centre are at pixel (400, 300). The pixel positions in the tests depend on this
    // set-up.
    ViewportTest() {
        world.setMode(throng::WorldMode::Edit);
        scene = &world.createScene("edited");
        Object& ground = world.createObject("Cube");
        ground.addComponent<throng::MeshRenderer>();
        cube = &ground;
        OrbitCamera& cam = view.camera();
        cam.target = Vec3(0);
        cam.yaw = 0;
        cam.pitch = 0;
        cam.distance = 10;
    }

    // Built afresh for each frame from the fixture's state. The callbacks only log: begun collects
    // the name of each change as it opens, and ended counts the closings.
    ViewportContext context() {
        return {world, *scene, selected, [this](const std::string& what) { begun.push_back(what); },
                [this] { ++ended; }};
    }
    // One frame of input with the pointer at (x, y).
    void frame(float x, float y, bool down, bool pressed = false, bool released = false, bool right = false) {
        ViewportInput in;
        in.mouseX = x;
        in.mouseY = y;
        in.leftDown = down;
        in.leftPressed = pressed;
        in.leftReleased = released;
        in.rightDown = right;
        in.width = kViewW;
        in.height = kViewH;
        ViewportContext ctx = context();
        view.handleInput(in, ctx);
        // Handling the input may change the selection in the context, which is dropped after this
        // frame, so it is carried back for the next one.
        selected = ctx.selected;
    }
    void click(float x, float y) {
        frame(x, y, true, true);
        frame(x, y, false, false, true);
    }

    throng::World world;
    throng::Scene* scene = nullptr;
    Object* cube = nullptr;
    Object* selected = nullptr;
    Viewport view;
    std::vector<std::string> begun;
    int ended = 0;
};

TEST_F(ViewportTest, AScriptedDragOfTheMoveHandleMovesTheSelectionWithOneUndoPoint) {
    // The handle belongs to the selection, so the cube must be selected before its arrow can be
    // grabbed.
    click(400, 300);
    ASSERT_EQ(selected, cube);
    EXPECT_TRUE(begun.empty()) << "selecting changes nothing";

    // Grab the x arrow halfway along and drag it 50 pixels right.
    frame(450, 300, true, true);
    EXPECT_EQ(view.dragging(), Viewport::Drag::Handle);
    // Five moving frames, 460 to 500, must still give one undo point, and it stays open until the
    // button is released.
    for (float x = 460; x <= 500; x += 10) frame(x, 300, true);
    EXPECT_EQ(ended, 0);
    frame(500, 300, false, false, true);

    // The cube is 10 units in front of the eye and slides across the view, so its depth, and with
    // it the size of a pixel, stays the same during the drag.
    const float k = view.camera().unitsPerPixel(10, kViewH);
    EXPECT_VEC3_NEAR(cube->localPosition(), Vec3(50 * k, 0, 0));
    EXPECT_EQ(begun, std::vector<std::string>{"Move Cube"});
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(selected, cube);
    EXPECT_EQ(view.dragging(), Viewport::Drag::None);
}

TEST_F(ViewportTest, AClickOnNothingClearsTheSelectionAndAStillClickMakesNoUndoPoint) {
    click(400, 300);
    ASSERT_EQ(selected, cube);
    // On the handle, without moving: no change, so no undo point.
    click(450, 300);
    // The press does grab the handle, but a change is opened only once something moves; with none
    // opened, none may be closed either.
    EXPECT_TRUE(begun.empty());
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(selected, cube);
    click(100, 100);
    EXPECT_EQ(selected, nullptr);
}

TEST_F(ViewportTest, OrbitingAndToolKeysLeaveTheSceneAlone) {
    click(400, 300);
    const float yaw = view.camera().yaw;
    for (float x = 300; x <= 340; x += 10) frame(x, 200, false, false, false, true);
    // The first frame with the button down only sets the starting point: 300 to 340 counts as 40
    // pixels. If the jump from the click at x 400 counted too, the sum would be -60.
    EXPECT_NEAR(view.camera().yaw, yaw + 40 * OrbitCamera::kOrbitRate, 1e-3f);
    EXPECT_EQ(selected, cube);
    EXPECT_EQ(cube->localPosition(), Vec3(0));
    EXPECT_TRUE(begun.empty());

    ViewportInput key;
    key.key = 'e';
    key.width = kViewW;
    key.height = kViewH;
    ViewportContext ctx = context();
    view.handleInput(key, ctx);
    EXPECT_EQ(view.tool(), Tool::Rotate);
}

TEST_F(ViewportTest, ASelectedTracksPointIsDraggedBeforeTheHandle) {
    Object& track = world.createObject("Track");
    track.setLocalPosition({0, 0, 0});
    auto& spline = track.addComponent<throng::TrackSpline>();
    spline.controlPoints = {{0, 0, 0}, {0, 0, 3}, {1, 0, 6}, {3, 0, 8}};
    selected = &track;
    // Looking down on the track, its first point under the handle's centre.
    view.camera().pitch = 60;
    const Vec3 p = view.camera().toScreen(Vec3(0), kViewW, kViewH);
    // Makes sure the handle could be grabbed at this very pixel; otherwise the drag below would
    // not show that the spline's point takes precedence.
    ASSERT_GE(TransformHandle::hitAxis(track, Tool::Move, view.camera(), p.x, p.y, kViewW, kViewH), 0);
    frame(p.x, p.y, true, true);
    EXPECT_EQ(view.dragging(), Viewport::Drag::SplinePoint);
    frame(p.x + 20, p.y, true);
    frame(p.x + 20, p.y, false, false, true);
    EXPECT_GT(spline.controlPoints[0].x, 0.1f);
    EXPECT_EQ(spline.controlPoints[0].y, 0);
    // Point 0 started at the origin, so its position is also the distance it moved, and its
    // handle, point 1, must have moved by the same amount.
    EXPECT_VEC3_NEAR(spline.controlPoints[1] - Vec3(0, 0, 3), spline.controlPoints[0]);
    EXPECT_EQ(track.localPosition(), Vec3(0)) << "the object stays";
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0], "Move control point 0 of Track");
    EXPECT_EQ(ended, 1);
}

TEST_F(ViewportTest, SegmentsAreAddedAndTheClickedPointsRemovedEachAsOneChange) {
    Object& track = world.createObject("Track");
    auto& spline = track.addComponent<throng::TrackSpline>();
    spline.controlPoints = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}};
    selected = &track;
    ViewportContext ctx = context();
    // Each undo point sees the points as they were before the change.
    std::vector<std::size_t> seen;
    // Replaces only the opening callback; closings still count in ended. The size is read when the
    // callback runs, so it shows whether the change was announced before the points were touched:
    // 4 before the adding, 7 before the removal.
    ctx.beginChange = [&](const std::string& what) {
        begun.push_back(what);
        seen.push_back(spline.controlPoints.size());
    };
    ASSERT_TRUE(view.addSegment(ctx));
    EXPECT_EQ(spline.controlPoints.size(), 7u);
    // A refused removal must open no change either, which the list of names at the end confirms.
    EXPECT_FALSE(view.removeSegment(ctx)) << "no point clicked yet";
    // Click the new end point: it ends the second segment, which goes.
    view.camera().pitch = 60;
    view.camera().target = Vec3(0, 0, 3);
    const Vec3 p = view.camera().toScreen(spline.controlPoints[6], kViewW, kViewH);
    click(p.x, p.y);
    // Each segment adds three points, so point 6 ends segment 1, counting from 0.
    ASSERT_EQ(view.selectedPoint(), 6);
    // The click went through a context of its own, so this older one is brought up to date before
    // it is used again.
    ctx.selected = selected;
    ASSERT_TRUE(view.removeSegment(ctx));
    EXPECT_EQ(spline.controlPoints.size(), 4u);
    // Four points are left, and the clicked index 6 no longer exists among them, so it must not
    // linger as the selected point.
    EXPECT_FALSE(view.removeSegment(ctx)) << "the point went with its segment";
    EXPECT_EQ(begun, (std::vector<std::string>{"Add a segment to Track", "Remove segment 1 of Track"}));
    EXPECT_EQ(seen, (std::vector<std::size_t>{4, 7}));
    EXPECT_EQ(ended, 2);
}

TEST_F(ViewportTest, TheLinesShowTheSelectionAndTheHandleOverIt) {
    ViewportContext none = context();
    // Taken before the click, as the count to compare with: the view may draw lines even when
    // nothing is selected.
    const auto plain = view.linesFor(none, kViewW, kViewH);
    EXPECT_TRUE(view.handleLinesFor(none, kViewW, kViewH).empty());
    click(400, 300);
    ViewportContext ctx = context();
    EXPECT_GT(view.linesFor(ctx, kViewW, kViewH).size(), plain.size()) << "the selection's outline";
    EXPECT_FALSE(view.handleLinesFor(ctx, kViewW, kViewH).empty());
    const throng::ViewOverride v = view.viewFor(ctx, kViewW, kViewH);
    EXPECT_TRUE(v.worldOnly);
    // The camera's target is the origin, so after the division by w it must fall at 0, the middle
    // of the -1 to 1 range.
    const Vec4 clip = v.projection * v.view * Vec4(0, 0, 0, 1);
    EXPECT_NEAR(clip.x / clip.w, 0, 1e-5f) << "the target in the middle";
}

}  // namespace
}  // namespace editor
