#pragma once
// The interface's facility: knows the live canvases, answers what is under a
// screen point, and follows the primary pointer from press to release so
// buttons know when they are clicked.
//
// Made on first use (a canvas going live makes it); it installs the input's
// hit test, so Input::isPointerOverUi is true over any live raycast target
// of any live canvas: an enabled UiImage with raycastTarget, or an enabled
// UiButton, on an object active in the hierarchy.
//
// Draw order, which decides what is on top: canvases by sortingOrder, then in
// hierarchy order; within a canvas, a parent before its children and later
// siblings over earlier ones. A canvas under another canvas is drawn as its
// own canvas, not as part of the outer one.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/Canvas.h"

namespace throng {

class UiButton;

class UiSystem final : public FrameSystem {
public:
    static UiSystem& of(World& w);
    explicit UiSystem(World& w);

    // The topmost raycast target under `p` (screen pixels), or null.
    Component* raycast(Vec2 p) const;
    bool isOverUi(Vec2 p) const { return raycast(p) != nullptr; }
    // The button that a tap at `p` lands on: the one on the topmost target's
    // object or nearest above it within its canvas; null when the topmost
    // target belongs to no button (an image over a button shields it).
    UiButton* buttonAt(Vec2 p) const;

    // The button clicked in this frame, or null. The pointer is followed once
    // per frame, at the first ask, so what a click does (hiding its panel,
    // showing another with a button in the same place) cannot make a second
    // click in the same frame.
    UiButton* clickedThisFrame();
    // The button the pointer went down on and has not yet been released.
    UiButton* pressedButton() const { return pressed_.get(); }

    // The centre of the object at `path` on the screen, for a scripted click;
    // none (with the reason in `why`) when nothing active with a screen
    // rectangle is there.
    static std::optional<Vec2> clickPoint(World& w, const std::string& path, std::string* why = nullptr);
    // A resolver for ScriptedInput over this world's interface.
    static std::function<std::optional<Vec2>(const std::string& path)> clickResolver(World& w);

    // The live canvases, bottom first: what the window draws, in its order.
    std::vector<Canvas*> canvasesInDrawOrder() const;

    // Puts every object under a live canvas at its place on the screen: its
    // position becomes its rectangle's pivot in screen pixels, as on a phone,
    // so game code can read where a widget is and move it there (a flying
    // diamond heading for the counter). A position game code set since the
    // last pass moves the widget's anchoredPosition by as much, so the move
    // is kept and the layout agrees with it.
    //
    // A pass that changed nothing leaves a record of what it read; while all
    // of it still holds (the canvases and their order, the screen and scale,
    // each object's identity, components and children, each rect's fields
    // and every transform from the root down, by the objects' transform
    // stamps) the next pass would change nothing either, and is skipped.
    void layOut();

    // Once game code has had its frame: widgets moved by it are laid out
    // before drawing. A frame in which no button is live still moves the
    // pointer's press on, so a later release is not matched with a stale
    // press.
    void advanceTweens(float /*dt*/) override {
        followPointer();
        layOut();
    }

private:
    friend class Canvas;
    void addCanvas(Canvas& c);
    void removeCanvas(Canvas& c);
    void followPointer();
    // A canvas to sort, with where it stands when sortingOrder ties.
    struct DrawEntry {
        Canvas* canvas;
        int scene;
        std::vector<int> key;
    };
    void drawOrderInto(std::vector<Canvas*>& out, std::vector<DrawEntry>& entries) const;
    // Both return whether anything the layout owns changed: a position, an
    // anchoredPosition or the record of where a widget was laid out.
    static bool layOutBelow(Object& o, const ScreenRect& rect, float scale);
    static bool layOutOne(UiRect& r, const ScreenRect& parent, float scale);

    // A rect's fields and where it was laid out, as bits: the check that a
    // recorded pass still holds runs every frame over every widget, so it
    // compares words, not floats one by one.
    struct RectBits {
        uint64_t anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, laidOutAtXY;
        uint32_t laidOutAtZ;
    };
    // What a pass read, one entry per object it looked at, in its order.
    // Where an object is follows from its local transform and those above
    // it: their transform stamps stand for all of it (any change gives a
    // stamp larger than any before), and are read without working out a
    // world matrix.
    struct Seen {
        const Object* object;
        uint64_t serial;
        uint64_t componentsVersion;
        uint64_t localStamp;
        const UiRect* rect;  // a Widget's
        uint32_t childCount;
        enum Kind : uint8_t { Plain, Widget, OwnCanvas } kind;
        RectBits bits;
    };
    struct SeenCanvas {
        const Canvas* canvas;
        uint64_t serial;
        uint64_t stampAbove;  // the largest stamp from the canvas's object to its root
        ScreenRect screen;
        float scale;
    };
    void record(const std::vector<Canvas*>& order);
    void recordBelow(const Object& o);
    bool stillHolds(const std::vector<Canvas*>& order) const;
    bool holdsBelow(const Object& o, std::size_t& at) const;

    World& world_;
    std::vector<Ref<Canvas>> canvases_;
    Ref<UiButton> pressed_;
    Ref<UiButton> clicked_;
    int64_t followedFrame_ = -1;
    bool recorded_ = false;
    std::vector<Canvas*> order_;
    std::vector<DrawEntry> drawEntries_;
    std::vector<SeenCanvas> seenCanvases_;
    std::vector<Seen> seen_;
};

}  // namespace throng
