/*
 * Feeds pointer events to Input one frame at a time and checks what the game can read: presses,
 * holds, releases, the position and the same pointer seen as touch 0. Most tests call beginFrame
 * directly with a hand-made batch. One goes through a World instead, where runFrame polls an input
 * source and a component then reads the result. State carries over from frame to frame, so the
 * order of the batches matters.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/scene/Table.h"

namespace throng::test {
namespace {

using Kind = InputEvents::Kind;

InputEvents events(std::vector<InputEvents::Pointer> pointer) {
    InputEvents e;
    e.pointer = std::move(pointer);
    return e;
}

// What the game can read in one frame.
struct Expected {
    // Pressed and released hold for the one frame in which the change came; held lasts from the
    // press until the release.
    bool pressed, held, released;
    Vec2 position;
    std::optional<TouchPhase> touch;  // none: no touch at all
};

// Checks the pointer first, then touch 0 against the same position. With no touch expected, the
// position is still compared, because it outlasts the release.
void expectFrame(const Input& in, const Expected& x) {
    EXPECT_EQ(in.pointerPressed(), x.pressed);
    EXPECT_EQ(in.pointerHeld(), x.held);
    EXPECT_EQ(in.pointerReleased(), x.released);
    EXPECT_EQ(in.pointerPosition(), x.position);
    if (!x.touch) {
        EXPECT_EQ(in.touchCount(), 0);
        return;
    }
    // Leaves this helper before touch(0) is read if there is no touch. The caller's loop still
    // goes on to its next frame.
    ASSERT_EQ(in.touchCount(), 1);
    const Touch t = in.touch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, *x.touch);
    EXPECT_EQ(t.position, x.position);
}

TEST(Input, PointerIsTouchZeroThroughAPressMoveHoldAndRelease) {
    // One Input runs through all the rows, so each builds on those before it: "hold still" gets no
    // events and expects the (30, 40) of the move above. Reordering rows changes what they should
    // expect.
    const struct {
        const char* name;
        InputEvents in;
        Expected out;
    } frames[] = {
        {"idle", events({}), {false, false, false, {0, 0}, std::nullopt}},
        {"press", events({{Kind::Down, {10, 20}}}), {true, true, false, {10, 20}, TouchPhase::Began}},
        {"move while held", events({{Kind::Move, {30, 40}}}), {false, true, false, {30, 40}, TouchPhase::Moved}},
        {"hold still", events({}), {false, true, false, {30, 40}, TouchPhase::Stationary}},
        {"release", events({{Kind::Up, {31, 41}}}), {false, false, true, {31, 41}, TouchPhase::Ended}},
        {"after the release", events({}), {false, false, false, {31, 41}, std::nullopt}},
        {"move while up", events({{Kind::Move, {50, 60}}}), {false, false, false, {50, 60}, std::nullopt}},
        {"press again", events({{Kind::Down, {5, 5}}}), {true, true, false, {5, 5}, TouchPhase::Began}},
    };
    Input input;
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        input.beginFrame(f.in);
        expectFrame(input, f.out);
    }
}

TEST(Input, PressAndReleaseWithinOneFrameAreBothSeen) {
    Input input;
    // Both events fall in one batch, so both edges are reported while held shows the state at the
    // end. The position is that of the last event, the release.
    input.beginFrame(events({{Kind::Down, {10, 10}}, {Kind::Up, {12, 10}}}));
    EXPECT_TRUE(input.pointerPressed());
    EXPECT_TRUE(input.pointerReleased());
    EXPECT_FALSE(input.pointerHeld());
    EXPECT_EQ(input.pointerPosition(), Vec2(12, 10));

    // An empty batch clears both edges, and the touch that ended is gone.
    input.beginFrame(events({}));
    EXPECT_FALSE(input.pointerPressed());
    EXPECT_FALSE(input.pointerReleased());
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(Input, OverInterfaceAsksTheInstalledHitTest) {
    Input input;
    input.beginFrame(events({{Kind::Down, {100, 100}}}));
    // Without a hit test nothing counts as interface.
    EXPECT_FALSE(input.isPointerOverUi());
    EXPECT_FALSE(input.isPointerOverUi(0));

    // A button over the bottom-left corner.
    input.setHitTest([](Vec2 p) { return p.x < 200 && p.y < 200; });
    // No frame has begun since the hit test was installed, so the press at (100, 100) is tested
    // when the question is asked.
    EXPECT_TRUE(input.isPointerOverUi());
    EXPECT_TRUE(input.isPointerOverUi(0));
    // Finger 1 does not exist, so it is over nothing even while the pointer is over the button.
    EXPECT_FALSE(input.isPointerOverUi(1));

    input.beginFrame(events({{Kind::Move, {500, 100}}}));
    EXPECT_FALSE(input.isPointerOverUi());
    EXPECT_FALSE(input.isPointerOverUi(0));
}

// Presses at a given game time, as a recorded trace would.
class PressAt : public InputSource {
public:
    explicit PressAt(double t) : at_(t) {}
    std::vector<double> polledAt;
    void poll(double frameTime, InputEvents& out) override {
        polledAt.push_back(frameTime);
        // Compares times exactly, so the press comes only if the frame times add up to at_ without
        // rounding.
        if (frameTime == at_) out.pointer.push_back({Kind::Down, {1, 2}});
    }

private:
    double at_;
};

// Notes for each frame whether a component sees the press, which shows that the source was polled
// before components ran.
class PressReader : public Component {
    THRONG_COMPONENT(PressReader)
public:
    std::vector<bool> seen;

protected:
    void onFrame() override { seen.push_back(world().input().pointerPressed()); }
};

TEST(Input, WorldSamplesTheSourceOnceAtTheStartOfEachFrame) {
    World world;
    const double dt = 0.25;  // exact in binary, so the source can match times
    PressAt source(2 * dt);
    // The world is given a pointer, so the source has to live for as long as frames are run with
    // it.
    world.setInputSource(&source);
    PressReader& reader = world.createObject("Reader").addComponent<PressReader>();
    for (int i = 0; i < 3; ++i) world.runFrame(dt);
    // The first poll gets dt rather than 0: the clock has already moved on when the source is
    // asked. The press set for 0.5 therefore lands in the second frame.
    EXPECT_EQ(source.polledAt, (std::vector<double>{dt, 2 * dt, 3 * dt}));
    EXPECT_EQ(reader.seen, (std::vector<bool>{false, true, false}));
}

TEST(Input, PositionsStayWithinAScreensSizeBeyondEachEdgeAndANaNKeepsThePlaceBefore) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        // Each axis is kept between minus one screen size and twice that size: x from -1000 to
        // 2000, y from -2000 to 4000. So (1e30, -1e30) becomes (2000, -2000). NaN is handled per
        // axis: x stays at 500 from the press while y still moves to 7.
        Vec2 given, seen;  // after a press at (500, 600) on a 1000x2000 screen
    } cases[] = {
        {"on the screen", {999, 1}, {999, 1}},
        {"a little past the edges", {-300, 2500}, {-300, 2500}},
        {"exactly at the bounds", {-1000, 4000}, {-1000, 4000}},
        {"far past them", {1e30f, -1e30f}, {2000, -2000}},
        {"infinite", {-inf, inf}, {-1000, 4000}},
        {"not a number", {nan, 7}, {500, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Input for each case, so that the place before the move is always the press at
        // (500, 600).
        Input in;
        in.setScreenSize({1000, 2000});
        in.beginFrame(events({{Kind::Down, {500, 600}}}));
        in.beginFrame(events({{Kind::Move, c.given}}));
        EXPECT_EQ(in.pointerPosition(), c.seen);
        EXPECT_EQ(in.touch(0).position, c.seen);
    }
}

}  // namespace
}  // namespace throng::test
