// The window's events as the player's finger: positions from SDL's top-left
// window points to the game's bottom-left drawable pixels, the first finger
// on a touch screen playing as the mouse does, and SDL's mouse copies of a
// finger not pressing twice.

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/SdlPointer.h"

namespace throng::test {
namespace {

using Kind = InputEvents::Kind;

SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

std::vector<InputEvents::Pointer> drain(SdlPointer& p) {
    InputEvents out;
    p.poll(0, out);
    return out.pointer;
}

TEST(SdlPointer, MouseIsTheFingerInDrawablePixelsFromTheBottomLeft) {
    SdlPointer p;
    // A high-density window: 270x480 points over 540x960 pixels.
    p.setSizes({270, 480}, {540, 960});
    p.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 0));
    p.handle(mouseMotion(100, 240));
    p.handle(mouseButton(SDL_MOUSEBUTTONUP, 270, 480));
    const auto ev = drain(p);
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].kind, Kind::Down);
    EXPECT_EQ(ev[0].position, Vec2(20, 960));
    EXPECT_EQ(ev[1].kind, Kind::Move);
    EXPECT_EQ(ev[1].position, Vec2(200, 480));
    EXPECT_EQ(ev[2].kind, Kind::Up);
    EXPECT_EQ(ev[2].position, Vec2(540, 0));
    EXPECT_TRUE(drain(p).empty()) << "a poll hands each event to one frame only";
}

TEST(SdlPointer, FirstFingerPlaysAndSdlsMouseCopiesOfItAreDropped) {
    SdlPointer p;
    p.setSizes({540, 960}, {540, 960});
    p.handle(finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    p.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 270, 240, SDL_TOUCH_MOUSEID));
    p.handle(finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));  // a second finger is ignored
    p.handle(finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
    p.handle(finger(SDL_FINGERMOTION, 7, 0.75f, 0.25f));
    p.handle(mouseMotion(405, 240, SDL_TOUCH_MOUSEID));
    p.handle(finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
    EXPECT_TRUE(p.held()) << "the second finger leaving does not lift the first";
    p.handle(finger(SDL_FINGERUP, 7, 0.75f, 0.5f));
    p.handle(mouseButton(SDL_MOUSEBUTTONUP, 405, 480, SDL_TOUCH_MOUSEID));
    const auto ev = drain(p);
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].kind, Kind::Down);
    EXPECT_EQ(ev[0].position, Vec2(270, 720));
    EXPECT_EQ(ev[1].kind, Kind::Move);
    EXPECT_EQ(ev[1].position, Vec2(405, 720));
    EXPECT_EQ(ev[2].kind, Kind::Up);
    EXPECT_EQ(ev[2].position, Vec2(405, 480));
    EXPECT_FALSE(p.held());
}

TEST(SdlPointer, LosingFocusMidDragReleasesWhereThePointerWas) {
    SdlPointer p;
    p.setSizes({540, 960}, {540, 960});
    p.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 900));
    p.handle(mouseMotion(150, 900));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    p.handle(focus);
    // The button comes up elsewhere, after the window lost it: no second release.
    p.handle(mouseButton(SDL_MOUSEBUTTONUP, 300, 300));
    const auto ev = drain(p);
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[2].kind, Kind::Up);
    EXPECT_EQ(ev[2].position, Vec2(150, 60));
    EXPECT_FALSE(p.held());
}

}  // namespace
}  // namespace throng::test
