#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace throng {

// ---------------------------------------------------------------- UiSlider

float UiSlider::clampToRange(float v) const {
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    float out = v >= hi ? hi : (v > lo ? v : lo);  // NaN reads as the low end
    if (wholeNumbers_) {
        float whole = std::round(out);
        if (whole > hi) whole = std::floor(hi);
        if (whole < lo) whole = std::ceil(lo);
        // A range such as [0.2, 0.8] holds no whole number; the value stays in it.
        if (whole >= lo && whole <= hi) out = whole;
    }
    return out;
}

float UiSlider::normalizedValue() const { return vec::inverseLerp(minValue_, maxValue_, value()); }

void UiSlider::setMinValue(float v) {
    minValue_ = v;
    value_ = clampToRange(value_);
}

void UiSlider::setMaxValue(float v) {
    maxValue_ = v;
    value_ = clampToRange(value_);
}

void UiSlider::setWholeNumbers(bool on) {
    wholeNumbers_ = on;
    value_ = clampToRange(value_);
}

// ---------------------------------------------------------------- UiButton

Json UiButton::clickArguments() const {
    const std::string& a = onClickArg;
    if (a.empty()) return Json::array();
    if (a == "true" || a == "false") return Json::array({a == "true"});
    // A number, or a text in quotes; anything else is the text as written.
    const Json parsed = Json::parse(a, nullptr, false);
    if (!parsed.is_discarded() && (parsed.is_number() || (parsed.is_string() && a.front() == '"')))
        return Json::array({parsed});
    return Json::array({a});
}

Component* UiButton::boundComponent(std::string* problem) const {
    auto fail = [problem](std::string why) -> Component* {
        *problem = std::move(why);
        return nullptr;
    };
    if (!onClickTarget.isSet() && onClickOperation.empty()) return nullptr;  // nothing bound
    Object* target = onClickTarget.get();
    if (!target) return fail(onClickTarget.isSet() ? "the target object is gone" : "no target object");
    if (onClickOperation.empty()) return fail("no operation named");
    for (const auto& c : target->components()) {
        if (!onClickComponent.empty() && c->typeName() != onClickComponent) continue;
        if (c->type().findOperation(onClickOperation)) return c.get();
        if (!onClickComponent.empty()) return fail(onClickComponent + " has no operation '" + onClickOperation + "'");
    }
    return fail(onClickComponent.empty() ? "no component of the target has an operation '" + onClickOperation + "'"
                                         : "the target has no " + onClickComponent + " component");
}

std::string UiButton::bindingProblem() const {
    std::string problem;
    Component* c = boundComponent(&problem);
    if (c && problem.empty()) {
        const auto arity = c->type().findOperation(onClickOperation)->arity();
        const auto given = clickArguments().size();
        if (arity != given)
            problem = onClickOperation + " takes " + std::to_string(arity) + " argument(s), the click gives " +
                      std::to_string(given);
    }
    return problem;
}

void UiButton::click() {
    ++clickCount_;
    std::string problem;
    Component* c = boundComponent(&problem);
    if (c) {
        try {
            c->type().findOperation(onClickOperation)->invoke(*c, clickArguments());
            return;
        } catch (const FieldError& e) {
            problem = e.what();
        }
    }
    if (!problem.empty()) log().warn("button '{}': the click calls nothing: {}", world().pathOf(object()), problem);
}

void UiButton::onCreate() {
    if (const std::string problem = bindingProblem(); !problem.empty())
        log().warn("button '{}': {}", world().pathOf(object()), problem);
}

void UiButton::onFrame() {
    if (UiSystem::of(world()).clickedThisFrame() == this) click();
}

}  // namespace throng
