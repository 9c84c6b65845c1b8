#pragma once
// The interface's widgets. Each sits on an object with a UiRect under a
// Canvas, which gives it its screen rectangle; the window will draw them
// there, and headless runs keep them as data the dump shows.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Table.h"

namespace throng {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

template <>
struct EnumNames<TextAlignment> {
    static constexpr std::array names{"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                      "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
};

class UiText final : public Component {
    THRONG_COMPONENT(UiText)
public:
    std::string text;
    Color color{1, 1, 1, 1};
    float fontSize = 36.0f;  // canvas units
    TextAlignment alignment = TextAlignment::MiddleCenter;

    static void describe(Table<UiText>& t) {
        t.setting("text", &UiText::text);
        t.setting("color", &UiText::color);
        t.setting("fontSize", &UiText::fontSize).tooltip("Letter height in canvas units").range(1.0f, 500.0f);
        t.setting("alignment", &UiText::alignment).tooltip("Where the text sits in its rectangle");
    }
};

// What an image's rectangle is filled with; the hit test always uses the
// whole rectangle.
enum class ImageShape {
    Rect,     // the rectangle
    Rounded,  // corners rounded by a quarter of the shorter side, at most 40 canvas units
    Circle,   // a circle in a square, a pill in a longer rectangle
    Diamond,  // corners at the middles of the sides
};

template <>
struct EnumNames<ImageShape> {
    static constexpr std::array names{"Rect", "Rounded", "Circle", "Diamond"};
};

// A flat coloured shape filling its rectangle. It shows while the component
// is enabled; with raycastTarget it catches the finger, so a tap on it is a
// tap on the interface and not on the game.
class UiImage final : public Component {
    THRONG_COMPONENT(UiImage)
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    ImageShape shape = ImageShape::Rect;

    // The part drawn, from 0 (nothing) to 1 (all): a progress bar or a timer.
    // Always read in [0, 1], whatever was written.
    float fillAmount() const { return clamped(fillAmount_); }
    void setFillAmount(float f) { fillAmount_ = clamped(f); }

    static void describe(Table<UiImage>& t) {
        t.setting("color", &UiImage::color);
        t.setting("raycastTarget", &UiImage::raycastTarget).tooltip("Catches taps, so they do not reach the game");
        t.setting("fillAmount", &UiImage::fillAmount_).tooltip("The part drawn").range(0.0f, 1.0f);
        t.setting("shape", &UiImage::shape).tooltip("Rect, Rounded (corners), Circle (a pill when long) or Diamond");
    }

protected:
    // A file may hold any number; from here on the field reads clamped.
    void onCreate() override { setFillAmount(fillAmount_); }

private:
    // NaN reads as 0: a bar computed from 0 / 0 shows empty, not garbage.
    static float clamped(float f) { return f >= 1.0f ? 1.0f : (f > 0.0f ? f : 0.0f); }
    float fillAmount_ = 1.0f;
};

// A value in a range (a level's progress). The value is kept in the range
// whenever it or either end is set; with wholeNumbers it is also a whole
// number when the range holds one. Ends given the wrong way round still make
// a range, between the lesser and the greater.
class UiSlider final : public Component {
    THRONG_COMPONENT(UiSlider)
public:
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    float value() const { return clampToRange(value_); }
    bool wholeNumbers() const { return wholeNumbers_; }
    // Where the value lies in the range, 0 at minValue and 1 at maxValue.
    float normalizedValue() const;

    void setValue(float v) { value_ = clampToRange(v); }
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool on);

    static void describe(Table<UiSlider>& t) {
        t.setting("minValue", &UiSlider::minValue_);
        t.setting("maxValue", &UiSlider::maxValue_);
        t.setting("wholeNumbers", &UiSlider::wholeNumbers_).tooltip("Keep the value a whole number");
        t.setting("value", &UiSlider::value_).tooltip("Kept between minValue and maxValue");
    }

protected:
    void onCreate() override { setValue(value_); }

private:
    float clampToRange(float v) const;
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    float value_ = 0.0f;
    bool wholeNumbers_ = false;
};

// One call a click makes: the object `target`, the component type on it
// `component` (empty: the first component whose table has the operation),
// the operation `operation` and its argument `arg`, a text read as: empty for
// none, `true` or `false`, a number, a quoted JSON text ("\"level2\""), or
// any other text as itself.
struct UiCall {
    Ref<Object> target;
    std::string component;
    std::string operation;
    std::string arg;

    bool isBound() const { return target.isSet() || !operation.empty(); }
    // The arguments `arg` stands for, as the operation receives them.
    Json arguments() const;
    // What stops the call, or empty when it can be made (or nothing is bound).
    std::string problem() const;
    // Makes the call; returns what stopped it, or empty. Nothing throws.
    std::string invoke() const;

private:
    Component* bound(std::string* problem) const;
};

// In a scene file a call is {"target": ..., "component": ..., "operation":
// ..., "arg": ...}; only "operation" must be there.
template <>
struct FieldCodec<UiCall> {
    static std::string typeName() { return "call ({\"target\", \"component\", \"operation\", \"arg\"})"; }
    static Json dump(const UiCall& c, const DumpContext& d);
    static void load(UiCall& c, const Json& j, LoadContext& ctx);
    static void copy(UiCall& d, const UiCall& s, const CloneMap& map);
};

// A tap target. A press and a release over the same button (the topmost
// widget under the finger, at both ends) is a click: onFrame of the frame of
// the release calls the bound operations, through the target components'
// tables, as an editor or a test would. A button that is not interactable
// still catches the finger but never clicks.
//
// The first call is the button's own four fields (`onClickTarget`,
// `onClickComponent`, `onClickOperation`, `onClickArg`, read as a UiCall's);
// `onClickAlso` lists more calls, made after it in their order, so that one
// tap can both act and sound.
class UiButton final : public Component {
    THRONG_COMPONENT(UiButton)
public:
    bool interactable = true;
    Ref<Object> onClickTarget;
    std::string onClickComponent;
    std::string onClickOperation;
    std::string onClickArg;
    std::vector<UiCall> onClickAlso;

    // Clicks now, as a tap would: counts the click and makes every call. A
    // call that cannot be made is logged as a warning and the others are
    // still made; nothing throws.
    void click();
    int clickCount() const { return clickCount_; }
    // What stops the calls, or empty when they can all be made.
    std::string bindingProblem() const;
    // The arguments onClickArg stands for, as the operation receives them.
    Json clickArguments() const { return firstCall().arguments(); }

    static void describe(Table<UiButton>& t) {
        t.setting("interactable", &UiButton::interactable).tooltip("Off: still catches taps but does not click");
        t.setting("onClickTarget", &UiButton::onClickTarget).tooltip("The object whose component the click calls");
        t.setting("onClickComponent", &UiButton::onClickComponent)
            .tooltip("The component type on the target; empty: the first with the operation");
        t.setting("onClickOperation", &UiButton::onClickOperation).tooltip("The operation the click calls");
        t.setting("onClickArg", &UiButton::onClickArg).tooltip("Its argument: empty, true, false, a number or a text");
        t.setting("onClickAlso", &UiButton::onClickAlso)
            .tooltip("More calls after the first, each {target, component, operation, arg}");
        t.state("clickCount", &UiButton::clickCount_);
        t.operation("click", &UiButton::click);
    }

protected:
    // A wrong binding in a scene file shows at load, not at the first tap.
    void onCreate() override;
    void onFrame() override;

private:
    UiCall firstCall() const { return {onClickTarget, onClickComponent, onClickOperation, onClickArg}; }
    // Each call with what stops it, "" when nothing does; labelled for warnings.
    std::vector<std::pair<std::string, std::string>> problems(bool invoke) const;
    int clickCount_ = 0;
};

}  // namespace throng
