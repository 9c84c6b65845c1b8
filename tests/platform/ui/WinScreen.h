/*
 * Builds a small scene in which a click can be followed from the pointer to a method call. The
 * WinScreen constructor sets up the canvas, panel and button and binds the button by name to an
 * operation that LevelFlow lists in its table. A test then passes pointer events to frame(), which
 * queues them and runs the world once, and reads the outcome from the flow's list of calls.
 */
#pragma once
// A win screen to tap on: a canvas over a 1080x1920 screen, a panel that
// covers it and a "next" button in its middle, bound to a level flow that
// notes every operation a click calls.

#include <sstream>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/scene/Table.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "support/FingerInput.h"

namespace throng::test {

class LevelFlow final : public Component {
    THRONG_COMPONENT(LevelFlow)
public:
    // "restartTheLevel(true)@3": what was called, with what, in which frame.
    std::vector<std::string> calls;

    void restartTheLevel(bool keepProgress) { note("restartTheLevel", keepProgress ? "true" : "false"); }
    void setCount(int n) { note("setCount", std::to_string(n)); }
    void setSpeed(float s) {
        // A stream writes 0.5 as "0.5", where std::to_string would give "0.500000" and make the
        // notes awkward to compare.
        std::ostringstream text;
        text << s;
        note("setSpeed", text.str());
    }
    void loadLevel(std::string name) { note("loadLevel", name); }
    void restart() { note("restart", ""); }

    // A button names its operation by these strings, so they must match what is passed to bind().
    static void describe(Table<LevelFlow>& t) {
        t.operation("restartTheLevel", &LevelFlow::restartTheLevel);
        t.operation("setCount", &LevelFlow::setCount);
        t.operation("setSpeed", &LevelFlow::setSpeed);
        t.operation("loadLevel", &LevelFlow::loadLevel);
        t.operation("restart", &LevelFlow::restart);
    }

private:
    // An operation without an argument passes empty text and is noted as, for example,
    // "restart()@3".
    void note(const std::string& op, const std::string& arg) {
        calls.push_back(op + "(" + arg + ")@" + std::to_string(world().frameCount()));
    }
};

inline UiRect& placeAt(Object& o, Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
    // Reuses a rectangle the object already has, so a test can call this again to move a widget
    // that is already placed.
    UiRect& r = o.getComponent<UiRect>() ? *o.getComponent<UiRect>() : o.addComponent<UiRect>();
    // With both anchors on one point the parent's size adds nothing, and sizeDelta is the widget's
    // whole size.
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    r.pivot = pivot;
    return r;
}

inline UiRect& stretchOver(Object& o) {
    UiRect& r = o.addComponent<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    // The anchors span the parent, so a zero sizeDelta gives exactly the parent's size.
    r.sizeDelta = {0, 0};
    return r;
}

inline void bind(UiButton& b, Object& target, std::string operation, std::string arg) {
    b.onClickTarget = Ref<Object>(target);
    // The component name is fixed, so the target object must carry a LevelFlow.
    b.onClickComponent = "LevelFlow";
    b.onClickOperation = std::move(operation);
    b.onClickArg = std::move(arg);
}

struct WinScreen {
    // The button's rectangle on the 1080x1920 screen.
    static constexpr Vec2 kButtonMin{340, 860}, kButtonMax{740, 1060};
    static constexpr Vec2 kButtonCentre{540, 960};

    World world;
    FingerInput finger;
    Object* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    Object* panel = nullptr;
    Object* buttonObject = nullptr;
    UiButton* button = nullptr;
    LevelFlow* flow = nullptr;

    WinScreen() {
        world.setInputSource(&finger);
        world.input().setScreenSize({1080, 1920});
        canvasObject = &world.createObject("Canvas");
        canvas = &canvasObject->addComponent<Canvas>();
        panel = &world.createObject("WinPanel", canvasObject);
        stretchOver(*panel);
        buttonObject = &world.createObject("NextButton", panel);
        // 400x200 around the screen's middle (540, 960) runs from (340, 860) to (740, 1060). The
        // button constants above repeat these numbers and must change with them.
        placeAt(*buttonObject, {0.5f, 0.5f}, {0, 0}, {400, 200});
        button = &buttonObject->addComponent<UiButton>();
        flow = &world.createObject("Flow").addComponent<LevelFlow>();
        bind(*button, flow->object(), "restartTheLevel", "true");
    }

    // One frame in which the pointer does `events`.
    void frame(std::vector<InputEvents::Pointer> events = {}) {
        // Queued before the world runs, so that this frame is the one that reads them.
        finger.next(std::move(events));
        world.runFrame(1.0 / 60.0);
    }
    bool overUiAt(Vec2 p) {
        // Runs a whole frame, so each call also raises the frame number that later notes carry
        // after the "@".
        frame({moveTo(p.x, p.y)});
        return world.input().isPointerOverUi();
    }
};

}  // namespace throng::test
