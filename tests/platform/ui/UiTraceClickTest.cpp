/*
 * Checks how a click event in a JSON input trace becomes pointer input. The text is parsed into
 * events, a ScriptedInput hands them out as they fall due, and a resolver taken from UiSystem
 * turns the widget's path into a screen position. The first test runs whole frames, so the press
 * and release reach a button and its bound operation. The next two poll the input directly and
 * compare the pointer events, and the last checks the errors for a bad path.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WinScreen.h"
#include "platform/input/InputTrace.h"
#include "support/CapturedLog.h"

namespace throng::test {
namespace {

// What the game could read of the pointer in each frame.
class PointerWatch final : public Component {
    THRONG_COMPONENT(PointerWatch)
public:
    std::vector<std::string> frames;  // "frame:pressed released over" for frames with a press or a release

protected:
    void onFrame() override {
        const Input& in = world().input();
        // Frames without a press or release leave no entry, so comparing the whole list also
        // proves that no other frame saw one.
        if (!in.pointerPressed() && !in.pointerReleased()) return;
        frames.push_back(std::to_string(world().frameCount()) + ":" + (in.pointerPressed() ? "pressed " : "") +
                         (in.pointerReleased() ? "released " : "") + (in.isPointerOverUi() ? "over" : "not over"));
    }
};

// The text comes from the argument and no file is read; "trace.json" is just the name that error
// messages start with, as the cases for a bad path expect.
std::vector<TraceEvent> trace(const char* json) { return parseTrace(nlohmann::json::parse(json), "trace.json"); }

TEST(UiTraceClick, AClickPressesAndReleasesOnTheWidgetWithinItsFrame) {
    WinScreen s;
    ScriptedInput input(trace(R"([{"t": 0.04, "type": "click", "path": "Canvas/WinPanel/NextButton"}])"));
    input.setClickResolver(UiSystem::clickResolver(s.world));
    // Takes the place of the finger that the WinScreen constructor set as the input source.
    s.world.setInputSource(&input);
    PointerWatch& watch = s.world.createObject("Watch").addComponent<PointerWatch>();
    for (int i = 0; i < 5; ++i) s.world.runFrame(1.0 / 60.0);
    // Frame 3 is the first to end at or after 0.04 s.
    EXPECT_EQ(watch.frames, std::vector<std::string>{"3:pressed released over"});
    // A press and a release within one frame still count as a full click, and the operation runs
    // in that same frame, once.
    EXPECT_EQ(s.flow->calls, std::vector<std::string>{"restartTheLevel(true)@3"});
    EXPECT_EQ(s.world.input().pointerPosition(), WinScreen::kButtonCentre);
}

TEST(UiTraceClick, AClickLandsWhereTheWidgetIsWhenItIsDue) {
    WinScreen s;
    CapturedLog log;
    ScriptedInput input(trace(R"([
        {"t": 1, "type": "click", "path": "Canvas/WinPanel/NextButton"},
        {"t": 2, "type": "click", "path": "Canvas/WinPanel/NextButton"},
        {"t": 3, "type": "click", "path": "Canvas/WinPanel/NextButton"},
        {"t": 4, "type": "click", "path": "Canvas/LosePanel/RetryButton"},
        {"t": 5, "type": "click", "path": "Canvas/WinPanel"}])"));
    input.setClickResolver(UiSystem::clickResolver(s.world));
    using Kind = InputEvents::Kind;
    // Polls without running a frame, so a widget's position has to be worked out at the moment of
    // the poll. Each call returns what fell due since the one before, which is why the times must
    // rise.
    auto poll = [&](double t) {
        InputEvents out;
        input.poll(t, out);
        std::vector<std::pair<Kind, Vec2>> got;
        for (const auto& p : out.pointer) got.emplace_back(p.kind, p.position);
        return got;
    };
    using Got = std::vector<std::pair<Kind, Vec2>>;

    EXPECT_EQ(poll(1), (Got{{Kind::Down, {540, 960}}, {Kind::Up, {540, 960}}}));
    // Moved since: the click follows it.
    placeAt(*s.buttonObject, {1, 0}, {-100, 100}, {200, 200});
    // The panel covers the 1080x1920 screen, so anchor (1, 0) is its lower-right corner (1080, 0),
    // and the offset (-100, 100) puts the button's centre at (980, 100).
    EXPECT_EQ(poll(2), (Got{{Kind::Down, {980, 100}}, {Kind::Up, {980, 100}}}));
    // Hidden, or never there: skipped, each with a warning.
    s.panel->setActive(false);
    EXPECT_EQ(poll(3), Got{});
    // WinScreen creates no LosePanel, so this path finds nothing, while the poll before it named a
    // button under an inactive panel.
    EXPECT_EQ(poll(4), Got{});
    EXPECT_EQ(log.warnings().size(), 2u);
    // Shown again, and any object under the canvas will do, not only buttons.
    s.panel->setActive(true);
    // WinPanel has a rectangle but no UiButton. Its middle is half of 1080x1920, the same point as
    // the button's first centre.
    EXPECT_EQ(poll(5), (Got{{Kind::Down, {540, 960}}, {Kind::Up, {540, 960}}}));
}

TEST(UiTraceClick, WithoutAResolverClicksAreSkipped) {
    CapturedLog log;
    ScriptedInput input(trace(R"([{"t": 0, "type": "click", "path": "Canvas/Button"},
                                  {"t": 0, "type": "down", "x": 5, "y": 6}])"));
    InputEvents out;
    input.poll(0, out);
    // The skipped click doesn't hold up the down event due at the same time. The assertion stops
    // the test here if the list is empty, before its first element is read.
    ASSERT_EQ(out.pointer.size(), 1u);
    EXPECT_EQ(out.pointer[0].kind, InputEvents::Kind::Down);
    EXPECT_EQ(log.warnings().size(), 1u);
}

TEST(UiTraceClick, AClickNeedsAPath) {
    const struct {
        const char* json;
        const char* error;  // a part of the message
    } cases[] = {
        {R"([{"t": 1, "type": "click"}])", "trace.json: event 0: missing \"path\""},
        {R"([{"t": 1, "type": "click", "path": 3}])", "trace.json: event 0: \"path\" must be"},
        {R"([{"t": 1, "type": "click", "path": ""}])", "trace.json: event 0: \"path\" must be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            trace(c.json);
            // Reached if parsing accepts the bad event. An exception other than TraceError isn't
            // caught here, so it fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const TraceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    const auto ok = trace(R"([{"t": 1, "type": "click", "path": "Canvas/WinPanel/NextButton"}])");
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0].type, TraceEvent::Type::Click);
    EXPECT_EQ(ok[0].path, "Canvas/WinPanel/NextButton");
}

}  // namespace
}  // namespace throng::test
