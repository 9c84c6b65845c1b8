#pragma once
// The interface's widgets. Each sits on an object with a UiRect under a
// Canvas, which gives it its screen rectangle; the window will draw them
// there, and headless runs keep them as data the dump shows.

#include <array>
#include <string>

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

// A tap target. A press and a release over the same button (the topmost
// widget under the finger, at both ends) is a click: onFrame of the frame of
// the release calls the bound operation, through the target component's
// table, as an editor or a test would. A button that is not interactable
// still catches the finger but never clicks.
//
// The binding: the object `onClickTarget`, the component type on it
// `onClickComponent` (empty: the first component whose table has the
// operation), the operation `onClickOperation` and its argument `onClickArg`,
// a text read as: empty for none, `true` or `false`, a number, a quoted JSON
// text ("\"level2\""), or any other text as itself.
class UiButton final : public Component {
    THRONG_COMPONENT(UiButton)
public:
    bool interactable = true;
    Ref<Object> onClickTarget;
    std::string onClickComponent;
    std::string onClickOperation;
    std::string onClickArg;

    // Clicks now, as a tap would: counts the click and calls the binding. A
    // binding that cannot be called is logged as a warning; nothing throws.
    void click();
    int clickCount() const { return clickCount_; }
    // What stops the binding from being called, or empty when it can be.
    std::string bindingProblem() const;
    // The arguments onClickArg stands for, as the operation receives them.
    Json clickArguments() const;

    static void describe(Table<UiButton>& t) {
        t.setting("interactable", &UiButton::interactable).tooltip("Off: still catches taps but does not click");
        t.setting("onClickTarget", &UiButton::onClickTarget).tooltip("The object whose component the click calls");
        t.setting("onClickComponent", &UiButton::onClickComponent)
            .tooltip("The component type on the target; empty: the first with the operation");
        t.setting("onClickOperation", &UiButton::onClickOperation).tooltip("The operation the click calls");
        t.setting("onClickArg", &UiButton::onClickArg).tooltip("Its argument: empty, true, false, a number or a text");
        t.state("clickCount", &UiButton::clickCount_);
        t.operation("click", &UiButton::click);
    }

protected:
    // A wrong binding in a scene file shows at load, not at the first tap.
    void onCreate() override;
    void onFrame() override;

private:
    Component* boundComponent(std::string* problem) const;
    int clickCount_ = 0;
};

}  // namespace throng
