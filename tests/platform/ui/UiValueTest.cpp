/*
 * Checks that widget values stay within their limits whether code or a scene file sets them. The
 * slider tests cover clamping, rounding to whole numbers and ranges whose ends are swapped, and
 * the image test covers the fill amount. The last test loads the same kinds of values from JSON,
 * where a slider value beyond its range is brought in but a fill outside 0 to 1 is reported as a
 * problem.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/core/World.h"
#include "platform/ui/Widgets.h"
#include "support/SceneFiles.h"

namespace throng::test {
namespace {

// Comparisons with NaN are false, so a clamp made of plain less-than and greater-than tests could
// let it through. The slider and the image are both expected to turn it into 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(UiSlider, ValueStaysInTheRangeThroughEverySet) {
    // One slider through a sequence: each step's value depends on the ones before.
    const struct {
        const char* step;
        std::function<void(UiSlider&)> apply;
        float value;
    } steps[] = {
        {"above the range", [](UiSlider& s) { s.setValue(5); }, 1.0f},
        {"below the range", [](UiSlider& s) { s.setValue(-3); }, 0.0f},
        {"inside", [](UiSlider& s) { s.setValue(0.25f); }, 0.25f},
        {"not a number", [](UiSlider& s) { s.setValue(kNaN); }, 0.0f},
        {"a wider range keeps the value",
         [](UiSlider& s) {
             // The range has to widen first: with the top end still at 1, setting 8 would give 1.
             s.setMaxValue(10);
             s.setValue(8);
         },
         8.0f},
        {"the top end lowered under it", [](UiSlider& s) { s.setMaxValue(5); }, 5.0f},
        {"the bottom end raised over it",
         [](UiSlider& s) {
             s.setMaxValue(10);
             s.setMinValue(2);
             // Clamped to the bottom end, 2, so raising that end to 4 on the next line has to lift
             // the value again.
             s.setValue(1);
             s.setMinValue(4);
         },
         4.0f},
        {"ends the wrong way round",
         [](UiSlider& s) {
             s.setMinValue(9);
             // With 9 as minimum and 6 as maximum the range is read as 6 to 9, so setting 1 gives
             // the smaller end, 6.
             s.setMaxValue(6);
             s.setValue(1);
         },
         6.0f},
        {"whole numbers round the value",
         [](UiSlider& s) {
             s.setMinValue(0);
             s.setMaxValue(10);
             s.setValue(3.4f);
             // Switching the flag on rounds the value already held, 3.4 to 3, without another
             // setValue. The flag stays on for the steps that follow.
             s.setWholeNumbers(true);
         },
         3.0f},
        {"whole numbers round a new value", [](UiSlider& s) { s.setValue(3.6f); }, 4.0f},
        {"the nearest whole number would leave the range",
         [](UiSlider& s) {
             s.setMinValue(0.2f);
             s.setMaxValue(4.7f);
             // 4.6 would round to 5, which is above 4.7, so the largest whole number inside the
             // range is taken instead. In the next step 0.1 is below 0.2 and would round to 0, so
             // it becomes 1.
             s.setValue(4.6f);
         },
         4.0f},
        {"and at the bottom", [](UiSlider& s) { s.setValue(0.1f); }, 1.0f},
        {"no whole number in the range",
         [](UiSlider& s) {
             s.setMaxValue(0.8f);
             // No whole number lies between 0.2 and 0.8, so the value stays unrounded although
             // whole numbers are still on.
             s.setValue(0.5f);
         },
         0.5f},
    };
    World world;
    // The first steps rely on a new slider running from 0 to 1.
    UiSlider& slider = world.createObject("Progress").addComponent<UiSlider>();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.apply(slider);
        EXPECT_FLOAT_EQ(slider.value(), s.value);
    }
}

TEST(UiSlider, NormalizedValueReadsTheRangeEitherWayRound) {
    World world;
    UiSlider& up = world.createObject("Up").addComponent<UiSlider>();
    up.setMaxValue(200);
    up.setMinValue(100);
    up.setValue(125);
    // (125 - 100) / (200 - 100) = 0.25.
    EXPECT_FLOAT_EQ(up.normalizedValue(), 0.25f);
    UiSlider& down = world.createObject("Down").addComponent<UiSlider>();
    down.setMaxValue(100);
    down.setMinValue(200);
    down.setValue(125);
    // Measured from the minimum even when it is the larger end: (125 - 200) / (100 - 200) = 0.75.
    EXPECT_FLOAT_EQ(down.normalizedValue(), 0.75f);
}

TEST(UiImage, FillAmountIsClampedToZeroToOne) {
    const struct { float in, out; } cases[] = {{0.5f, 0.5f}, {0, 0}, {1, 1}, {1.5f, 1}, {-0.2f, 0}, {kNaN, 0}};
    World world;
    UiImage& bar = world.createObject("Bar").addComponent<UiImage>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        bar.setFillAmount(c.in);
        EXPECT_FLOAT_EQ(bar.fillAmount(), c.out);
    }
}

TEST(UiWidgets, ASceneFileGivesItsValuesInRange) {
    SceneWorld s;
    s.load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Progress", "components": [
            {"type": "UiRect", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "sizeDelta": [0, 40]}},
            {"type": "UiSlider", "fields": {"minValue": 0, "maxValue": 100, "wholeNumbers": true, "value": 150}},
            {"type": "UiImage", "fields": {"fillAmount": 0.25, "raycastTarget": false}},
            {"type": "UiText", "fields": {"text": "Level 3", "fontSize": 48, "alignment": "UpperLeft"}}]}]}]})");
    // The slider's range is its own ends, so the value is brought into it...
    EXPECT_FLOAT_EQ(s.component<UiSlider>("Canvas/Progress").value(), 100.0f);
    EXPECT_FLOAT_EQ(s.component<UiImage>("Canvas/Progress").fillAmount(), 0.25f);
    EXPECT_EQ(s.component<UiText>("Canvas/Progress").alignment, TextAlignment::UpperLeft);
    // ...while a fill outside 0 to 1, or an unknown alignment, is an error in the file.
    for (const char* fields : {R"({"type": "UiImage", "fields": {"fillAmount": -2}})",
                               R"({"type": "UiText", "fields": {"alignment": "Middle"}})"}) {
        SCOPED_TRACE(fields);
        // Each component is spliced into a scene with a single object, and exactly one problem is
        // expected, so one bad field must not set off further reports.
        EXPECT_EQ(s.problems(std::string(R"({"objects": [{"name": "T", "components": [)") + fields + "]}]}").size(),
                  1u);
    }
}

}  // namespace
}  // namespace throng::test
