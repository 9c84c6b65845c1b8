// The browser page's touches and mouse as the player's finger (WebPointer,
// fed by the web window): CSS pixels from the canvas's top-left to the
// game's drawable pixels from the bottom-left, the first finger playing and
// the others ignored, a cancelled touch or a lost page letting go.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/input/WebPointer.h"

namespace throng::test {
namespace {

using Kind = InputEvents::Kind;
using Phase = WebPointer::Phase;

std::vector<InputEvents::Pointer> drain(WebPointer& p) {
    InputEvents out;
    p.poll(0, out);
    return out.pointer;
}

void touch(WebPointer& p, Phase phase, long long id, float x, float y) {
    const WebPointer::Finger f{id, x, y};
    p.touch(phase, &f, 1);
}

// A phone at three pixels to the CSS pixel: 360x640 over 1080x1920.
WebPointer phone() {
    WebPointer p;
    p.setSizes({360, 640}, {1080, 1920});
    return p;
}

TEST(WebPointer, TheFirstFingerPlaysInDrawablePixelsFromTheBottomLeft) {
    WebPointer p = phone();
    touch(p, Phase::Start, 7, 10, 0);
    touch(p, Phase::Move, 7, 180, 320);
    touch(p, Phase::End, 7, 360, 640);
    const auto ev = drain(p);
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].kind, Kind::Down);
    EXPECT_EQ(ev[0].position, Vec2(30, 1920));
    EXPECT_EQ(ev[1].kind, Kind::Move);
    EXPECT_EQ(ev[1].position, Vec2(540, 960));
    EXPECT_EQ(ev[2].kind, Kind::Up);
    EXPECT_EQ(ev[2].position, Vec2(1080, 0));
    EXPECT_FALSE(p.held());
    EXPECT_TRUE(drain(p).empty()) << "a poll hands each event out once";
}

TEST(WebPointer, OtherFingersAndTheMouseAreIgnoredWhileAFingerPlays) {
    WebPointer p = phone();
    touch(p, Phase::Start, 1, 100, 100);
    // A second finger comes and goes, and moves; the mouse is a copy.
    const WebPointer::Finger both[2] = {{2, 50, 50}, {1, 110, 100}};
    p.touch(Phase::Start, &both[0], 1);
    p.touch(Phase::Move, both, 2);
    p.mouse(Phase::Start, 5, 5, 0);
    p.mouse(Phase::Move, 6, 6, 0);
    touch(p, Phase::End, 2, 50, 50);
    EXPECT_TRUE(p.held()) << "the second finger's lift does not end the first's press";
    touch(p, Phase::End, 1, 120, 100);
    const auto ev = drain(p);
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].kind, Kind::Down);
    EXPECT_EQ(ev[1].kind, Kind::Move);
    EXPECT_EQ(ev[1].position, Vec2(330, 1620)) << "only the playing finger moves the pointer";
    EXPECT_EQ(ev[2].kind, Kind::Up);
    EXPECT_EQ(ev[2].position, Vec2(360, 1620));
}

TEST(WebPointer, TheLeftMouseButtonPlaysOnAComputer) {
    WebPointer p = phone();
    p.mouse(Phase::Move, 30, 30, 0);
    p.mouse(Phase::Start, 30, 40, 2);  // the right button does nothing
    p.mouse(Phase::Start, 30, 40, 0);
    p.mouse(Phase::End, 30, 40, 2);
    p.mouse(Phase::End, 60, 40, 0);
    const auto ev = drain(p);
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].kind, Kind::Move);
    EXPECT_EQ(ev[1].kind, Kind::Down);
    EXPECT_EQ(ev[1].position, Vec2(90, 1800));
    EXPECT_EQ(ev[2].kind, Kind::Up);
    EXPECT_EQ(ev[2].position, Vec2(180, 1800));
}

TEST(WebPointer, ALostPageLetsGoWhereThePointerWas) {
    WebPointer p = phone();
    touch(p, Phase::Start, 3, 100, 200);
    touch(p, Phase::Move, 3, 120, 200);
    p.focusLost();
    EXPECT_FALSE(p.held());
    p.focusLost();  // nothing held: nothing more
    // The finger is forgotten: its later events do nothing, a new one plays.
    touch(p, Phase::End, 3, 130, 200);
    touch(p, Phase::Start, 4, 10, 10);
    const auto ev = drain(p);
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[2].kind, Kind::Up);
    EXPECT_EQ(ev[2].position, Vec2(360, 1320));
    EXPECT_EQ(ev[3].kind, Kind::Down);
}

TEST(WebPointer, AZeroSizedCanvasGivesFinitePositions) {
    WebPointer p;
    p.setSizes({0, 0}, {0, 0});
    touch(p, Phase::Start, 1, 5, 5);
    const auto ev = drain(p);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_TRUE(std::isfinite(ev[0].position.x) && std::isfinite(ev[0].position.y));
}

}  // namespace
}  // namespace throng::test
