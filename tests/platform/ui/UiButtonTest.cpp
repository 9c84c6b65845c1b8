/*
 * Drives UI buttons with scripted finger events and checks which operations their clicks call.
 * Most tests use WinScreen, a ready-made screen with one button bound to a LevelFlow, whose calls
 * list holds each call as text with the frame number after an @. s.frame() feeds touch events
 * through one World frame, while click() fires the binding directly, so its calls end in @0. Other
 * tests load scenes from JSON to check how bindings are read, resolved and reported. The last one
 * asks only whether a point lies over UI.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WinScreen.h"
#include "platform/scene/Registry.h"
#include "support/CapturedLog.h"
#include "support/SceneFiles.h"

namespace throng::test {
namespace {

using Calls = std::vector<std::string>;

// Hides one panel and shows another, as a "next" button does.
class Swap final : public Component {
    THRONG_COMPONENT(Swap)
public:
    Object* from = nullptr;
    Object* to = nullptr;
    // Both pointers must be set before the click, as they are used unchecked. The old panel goes
    // first, so the two are not shown together on the way.
    void swap() {
        from->setActive(false);
        to->setActive(true);
    }
    // Registers the method under a name, which is how a button that holds only the text "swap"
    // finds it.
    static void describe(Table<Swap>& t) { t.operation("swap", &Swap::swap); }
};

TEST(UiButton, PressAndReleaseOnItCallsTheOperationInTheFrameOfTheRelease) {
    WinScreen s;
    const Vec2 c = WinScreen::kButtonCentre;
    // A press alone must call nothing; the call belongs to the release, which comes in the third
    // frame, hence @3 below.
    s.frame({press(c.x, c.y)});
    EXPECT_EQ(s.flow->calls, Calls{});
    s.frame({moveTo(c.x + 150, c.y + 80)});  // a wobble that stays on it
    s.frame({release(c.x + 150, c.y + 80)});
    EXPECT_EQ(s.flow->calls, Calls{"restartTheLevel(true)@3"});
    EXPECT_EQ(s.button->clickCount(), 1);
    // A frame without events must not repeat the call.
    s.frame();
    EXPECT_EQ(s.flow->calls, Calls{"restartTheLevel(true)@3"});
}

TEST(UiButton, OnlyAPressAndAReleaseOverTheSameInteractableButtonClick) {
    const Vec2 on = WinScreen::kButtonCentre;
    const Vec2 off{on.x, WinScreen::kButtonMax.y};  // the first row above it (the top edge is outside)
    // One pixel below the edge is the last row that still belongs to the button, so this case and
    // the one released at the edge pin down the border from both sides.
    const Vec2 inside{on.x, WinScreen::kButtonMax.y - 1};
    const struct {
        const char* name;
        Vec2 down, up;
        bool interactable;
        int clicks;
    } cases[] = {
        {"on, then on", on, inside, true, 1},
        {"on, released outside", on, off, true, 0},
        {"outside, released on it", off, on, true, 0},
        {"not interactable", on, on, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WinScreen s;
        s.button->interactable = c.interactable;
        // Press and release go into separate frames, so the button has to remember where the press
        // began.
        s.frame({press(c.down.x, c.down.y)});
        s.frame({release(c.up.x, c.up.y)});
        EXPECT_EQ(s.button->clickCount(), c.clicks);
        // Counts the calls as well as the clicks, so a refused tap that still ran its operation
        // would show.
        EXPECT_EQ(s.flow->calls.size(), static_cast<std::size_t>(c.clicks));
    }
}

TEST(UiButton, TheTopmostWidgetTakesTheTap) {
    WinScreen s;
    const Vec2 c = WinScreen::kButtonCentre;
    // Press and release in a single frame still make one full tap.
    auto tap = [&](Vec2 p) { s.frame({press(p.x, p.y), release(p.x, p.y)}); };
    // An icon on the button is part of it.
    Object& icon = s.world.createObject("Icon", s.buttonObject);
    // The icon is a child of the button and has no button of its own, so a tap that hits its image
    // must count for the parent.
    placeAt(icon, {0.5f, 0.5f}, {0, 0}, {80, 80});
    icon.addComponent<UiImage>();
    tap(c);
    EXPECT_EQ(s.button->clickCount(), 1);

    // A later sibling over the button shields it...
    Object& veil = s.world.createObject("Veil", s.panel);
    // Shifted up by 50, the veil covers the tap 60 above the centre and leaves the one 60 below it
    // free.
    placeAt(veil, {0.5f, 0.5f}, {0, 50}, {400, 100});
    UiImage& veilImage = veil.addComponent<UiImage>();
    tap(c + Vec2(0, 60));
    EXPECT_EQ(s.button->clickCount(), 1);
    tap(c - Vec2(0, 60));  // ...where it covers it only
    EXPECT_EQ(s.button->clickCount(), 2);
    // ...unless it lets taps through.
    veilImage.raycastTarget = false;
    tap(c + Vec2(0, 60));
    EXPECT_EQ(s.button->clickCount(), 3);

    // A canvas sorted above draws over the whole first one.
    Object& overlay = s.world.createObject("Overlay");
    Canvas& top = overlay.addComponent<Canvas>();
    // The centre now lies over a button on each canvas, and only the one sorted higher may count
    // the tap.
    top.sortingOrder = 1;
    Object& other = s.world.createObject("OtherButton", &overlay);
    placeAt(other, {0.5f, 0.5f}, {0, 0}, {100, 100});
    UiButton& otherButton = other.addComponent<UiButton>();
    tap(c);
    EXPECT_EQ(otherButton.clickCount(), 1);
    EXPECT_EQ(s.button->clickCount(), 3);
    // Changed while both canvases are live: the next tap must already follow the new order, so the
    // tap reaches the first button again although the other canvas was made later.
    top.sortingOrder = -1;
    tap(c);
    EXPECT_EQ(otherButton.clickCount(), 1);
    EXPECT_EQ(s.button->clickCount(), 4);
}

TEST(UiButton, AClickThatShowsAnotherButtonInItsPlaceIsOneClick) {
    WinScreen s;
    // The next screen's button is in the same place, hidden after a frame
    // (so it has started and is walked again the moment it shows).
    Object& nextPanel = s.world.createObject("NextPanel", s.canvasObject);
    Object& play = s.world.createObject("PlayButton", &nextPanel);
    placeAt(play, {0.5f, 0.5f}, {0, 0}, {400, 200});
    UiButton& playButton = play.addComponent<UiButton>();
    // Runs while the next panel is still visible, so that its button starts.
    s.frame();
    nextPanel.setActive(false);

    Swap& swap = s.world.createObject("Swapper").addComponent<Swap>();
    swap.from = s.panel;
    swap.to = &nextPanel;
    s.button->onClickTarget = Ref<Object>(swap.object());
    s.button->onClickComponent = "Swap";
    s.button->onClickOperation = "swap";
    // swap takes no argument, and an operation without one is refused if a text is given.
    s.button->onClickArg = "";

    const Vec2 c = WinScreen::kButtonCentre;
    // The swap happens while this tap is being handled, which puts the play button under the same
    // finger in the same frame. It must not take the tap as its own.
    s.frame({press(c.x, c.y), release(c.x, c.y)});
    EXPECT_EQ(s.button->clickCount(), 1);
    EXPECT_FALSE(s.panel->activeSelf());
    EXPECT_EQ(playButton.clickCount(), 0);
    // The same tap again now belongs to the play button, as the first one is hidden with its
    // panel.
    s.frame({press(c.x, c.y), release(c.x, c.y)});
    EXPECT_EQ(playButton.clickCount(), 1);
}

TEST(UiButton, TheArgumentTextReachesTheOperationAsItsKind) {
    const struct {
        const char* operation;
        const char* arg;
        const char* call;         // empty: nothing is called, with a warning
        bool seenBeforeTheClick;  // a wrong binding bindingProblem can tell without calling
    } cases[] = {
        {"restartTheLevel", "true", "restartTheLevel(true)", false},
        {"restartTheLevel", "false", "restartTheLevel(false)", false},
        {"setCount", "3", "setCount(3)", false},
        {"setCount", "-12", "setCount(-12)", false},
        {"setSpeed", "2.5", "setSpeed(2.5)", false},
        {"setSpeed", "4", "setSpeed(4)", false},
        {"loadLevel", "level2", "loadLevel(level2)", false},
        {"loadLevel", "\"true\"", "loadLevel(true)", false},
        {"restart", "", "restart()", false},
        {"restartTheLevel", "", "", true},
        {"restart", "1", "", true},
        {"noSuchOperation", "", "", true},
        {"restartTheLevel", "yes", "", false},
        {"setCount", "2.5", "", false},
    };
    // Covers three kinds of outcome. A fitting text is converted, and quotes force a text, so
    // "true" with quotes reaches loadLevel as the word true. A missing or surplus argument or an
    // unknown operation is known before the click. A text of the wrong form, such as yes for a
    // flag or 2.5 for a whole number, is found only when the call is made.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " '" + c.arg + "'");
        WinScreen s;
        CapturedLog log;
        bind(*s.button, s.flow->object(), c.operation, c.arg);
        // The problem text is empty exactly when nothing can be told in advance, so a row like yes
        // for a flag must pass this check and still warn on the click.
        EXPECT_EQ(s.button->bindingProblem().empty(), !c.seenBeforeTheClick) << s.button->bindingProblem();
        s.button->click();
        // An empty expected call stands for a refused one: no operation runs and there is one
        // warning.
        if (*c.call) {
            EXPECT_EQ(s.flow->calls, Calls{std::string(c.call) + "@0"});
            EXPECT_EQ(log.warnings(), std::vector<std::string>{});
        } else {
            EXPECT_EQ(s.flow->calls, Calls{});
            EXPECT_EQ(log.warnings().size(), 1u);
        }
    }
}

TEST(UiButton, BindingFindsTheComponentByTypeOrByOperation) {
    WinScreen s;
    CapturedLog log;
    // Without a type name, the first component with the operation.
    s.button->onClickComponent = "";
    s.button->click();
    EXPECT_EQ(s.flow->calls, Calls{"restartTheLevel(true)@0"});
    // A type the target does not have, and a target that is gone.
    s.button->onClickComponent = "Animator";
    s.button->click();
    // Restores the right type name, so the missing target is the only thing left for the last
    // click to trip over.
    s.button->onClickComponent = "LevelFlow";
    // s.flow dangles from here on, so only the log and the click count are checked afterwards.
    s.world.destroyImmediate(s.flow->object());
    s.button->click();
    // The first click gave no warning and the other two gave one each. All three count as clicks,
    // since the count does not depend on the call being made.
    EXPECT_EQ(log.warnings().size(), 2u);
    EXPECT_EQ(s.button->clickCount(), 3);
}

TEST(UiButton, ASceneFileBindsAClickToAComponentElsewhere) {
    // The type must be registered before the load, because the scene file refers to it by name.
    Registry::global().add<LevelFlow>();
    SceneWorld s;
    CapturedLog log;
    FingerInput finger;
    s.world.setInputSource(&finger);
    s.world.input().setScreenSize({720, 1280});
    s.load(R"({"objects": [
        {"name": "Flow", "components": [{"type": "LevelFlow"}]},
        {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"scaleWithScreenSize": true}}], "children": [
          {"name": "Retry", "components": [
            {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                          "anchoredPosition": [60, 90], "sizeDelta": [300, 150]}},
            {"type": "UiButton", "fields": {"onClickTarget": "Flow", "onClickComponent": "LevelFlow",
                                            "onClickOperation": "restartTheLevel", "onClickArg": "false"}}]}]}]})");
    // On 720x1280 the button is two thirds of its size: (40, 60) to (240, 160).
    finger.next({press(239, 159), release(239, 159)});
    s.world.runFrame(1.0 / 60.0);
    // One pixel past the right edge. It must add no call, so the list below still holds only the
    // one from frame 1.
    finger.next({press(241, 100), release(241, 100)});
    s.world.runFrame(1.0 / 60.0);
    EXPECT_EQ(s.component<LevelFlow>("Flow").calls, Calls{"restartTheLevel(false)@1"});

    // A binding that cannot work is reported when the scene loads.
    s.load(R"({"objects": [{"name": "Flow", "components": [{"type": "LevelFlow"}]},
        {"name": "B", "components": [{"type": "UiButton", "fields": {"onClickTarget": "Flow",
                                                                     "onClickOperation": "restartLevel"}}]}]})");
    // The log has been open since before the first load, so this also shows that the working scene
    // gave no warning.
    EXPECT_EQ(log.warnings().size(), 1u);
}

// One tap that both acts and sounds: the button's own call, then the
// further calls of onClickAlso in their order, each on its own target.
TEST(UiButton, AClickMakesItsFurtherCallsInOrderAndSkipsOnlyOnesThatCannotBeMade) {
    Registry::global().add<LevelFlow>();
    SceneWorld s;
    CapturedLog log;
    s.load(R"({"objects": [
        {"name": "Flow", "components": [{"type": "LevelFlow"}]},
        {"name": "Sound", "components": [{"type": "LevelFlow"}]},
        {"name": "Next", "components": [{"type": "UiButton", "fields": {
          "onClickTarget": "Flow", "onClickOperation": "restartTheLevel", "onClickArg": "true",
          "onClickAlso": [{"target": "Sound", "component": "LevelFlow", "operation": "loadLevel", "arg": "click"},
                          {"target": "Flow", "operation": "nope"},
                          {"target": "Flow", "operation": "setCount", "arg": "2"}]}}]}]})");
    EXPECT_EQ(log.warnings().size(), 1u) << "the call that cannot be made shows at load";
    UiButton& next = s.component<UiButton>("Next");
    next.click();
    // The middle entry names an operation that LevelFlow does not have. setCount still runs after
    // it, so a failed call does not end the chain.
    EXPECT_EQ(s.component<LevelFlow>("Flow").calls, (Calls{"restartTheLevel(true)@0", "setCount(2)@0"}));
    EXPECT_EQ(s.component<LevelFlow>("Sound").calls, Calls{"loadLevel(click)@0"});
    // One warning from the load and one from the click. Items are numbered from 0, so item 1 is
    // the middle entry.
    ASSERT_EQ(log.warnings().size(), 2u);
    EXPECT_NE(log.warnings()[1].find("onClickAlso item 1"), std::string::npos) << log.warnings()[1];

    // A clone's calls follow the clone's own targets inside it.
    Object& panel = s.world.createObject("Panel");
    Object& sound = s.world.createObject("Sound", &panel);
    sound.addComponent<LevelFlow>();
    Object& button = s.world.createObject("Button", &panel);
    UiButton& original = button.addComponent<UiButton>();
    // The component name is left empty, so the call goes to the first component on the target that
    // has the operation.
    original.onClickAlso = {UiCall{Ref<Object>(sound), "", "restart", ""}};
    // Target and button are both inside the panel, so the clone gets its own pair, and the copied
    // call has to point at the new Sound.
    Object& copy = s.world.clone(panel);
    original.click();
    EXPECT_EQ(sound.getComponent<LevelFlow>()->calls.size(), 1u);
    // Children keep the order in which they were made: 0 is the sound, 1 the button.
    copy.children()[1]->getComponent<UiButton>()->click();
    // Still 1 from the original's click, so the copy's click did not reach the original sound.
    EXPECT_EQ(sound.getComponent<LevelFlow>()->calls.size(), 1u);
    EXPECT_EQ(copy.children()[0]->getComponent<LevelFlow>()->calls, Calls{"restart()@0"});
}

TEST(UiButton, AFurtherCallThatIsNotACallIsALoadErrorNamingTheField) {
    Registry::global().add<LevelFlow>();
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {R"("Flow")", "item 0: expected a call"},
        {R"({"target": "Flow"})", "item 0: a call names its \"operation\""},
        {R"({"target": "Flow", "operation": "restart", "args": ""})", "item 0: 'args': unknown key"},
        {R"({"target": "Gone", "operation": "restart"})", "'Gone' names no object"},
        {R"({"target": "Flow", "operation": 3})", "item 0: 'operation': expected a text"},
    };
    // Each text is placed as the only entry of onClickAlso in a valid scene, so the one problem
    // reported must come from it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        SceneWorld s;
        const auto problems =
            s.problems(std::string(R"({"objects": [{"name": "Flow", "components": [{"type": "LevelFlow"}]},
            {"name": "Panel", "children": [{"name": "Next", "components": [{"type": "UiButton", "fields": {
              "onClickAlso": [)") +
                       c.call + "]}}]}]}]}");
        ASSERT_EQ(problems.size(), 1u);
        // The message has to lead a scene's author to the spot: the object by its full path, the
        // field with its component, and the reason.
        for (const char* part : {"object 'Panel/Next'", "field 'UiButton.onClickAlso'", c.expected})
            EXPECT_NE(problems[0].find(part), std::string::npos) << "missing \"" << part << "\" in: " << problems[0];
    }
}

TEST(UiHitTest, OverUiOnlyOverLiveRaycastTargets) {
    const Vec2 on = WinScreen::kButtonCentre;
    // The lower and left edges count as inside while the top edge does not, so widgets that share
    // an edge do not both claim the point on it.
    const Vec2 corner = WinScreen::kButtonMin;  // inside: the lower-left edge belongs to it
    const Vec2 justOut = WinScreen::kButtonMin - Vec2(0.5f, 0);
    // Lies on the panel but off the button. The panel draws nothing by itself, so this point
    // counts as UI only in the row that gives it an enabled image that takes taps.
    const Vec2 elsewhere{100, 100};
    const struct {
        const char* name;
        // Applied to a fresh screen just before the question is asked, so the rows do not affect
        // each other. A button that is not interactable still covers what is behind it, whereas a
        // disabled or hidden one does not, and a text never does here.
        std::function<void(WinScreen&)> change;
        Vec2 at;
        bool over;
    } cases[] = {
        {"over the button", [](WinScreen&) {}, on, true},
        {"on its lower-left corner", [](WinScreen&) {}, corner, true},
        {"just left of it", [](WinScreen&) {}, justOut, false},
        {"elsewhere on the panel", [](WinScreen&) {}, elsewhere, false},
        {"over a button that is not interactable", [](WinScreen& s) { s.button->interactable = false; }, on, true},
        {"over a disabled button", [](WinScreen& s) { s.button->setEnabled(false); }, on, false},
        {"over a button on a hidden panel", [](WinScreen& s) { s.panel->setActive(false); }, on, false},
        {"over a button of a disabled canvas", [](WinScreen& s) { s.canvas->setEnabled(false); }, on, false},
        {"over an image", [](WinScreen& s) { s.panel->addComponent<UiImage>(); }, elsewhere, true},
        {"over an image that lets taps through",
         [](WinScreen& s) { s.panel->addComponent<UiImage>().raycastTarget = false; }, elsewhere, false},
        {"over a disabled image", [](WinScreen& s) { s.panel->addComponent<UiImage>().setEnabled(false); }, elsewhere,
         false},
        {"over a text", [](WinScreen& s) { s.panel->addComponent<UiText>(); }, elsewhere, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WinScreen s;
        c.change(s);
        EXPECT_EQ(s.overUiAt(c.at), c.over);
    }
}

}  // namespace
}  // namespace throng::test
