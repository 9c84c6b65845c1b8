/*
 * Keeps slider values inside their range and carries a button's click through to operations on
 * other objects. A call stores only a target and names, and is resolved afresh each time it is
 * checked or invoked, so a target that has gone yields a message rather than a stale pointer. A
 * button checks its calls when created and runs them in the frame the UiSystem reports it clicked;
 * problems in either case end up as log warnings.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace throng {

// ---------------------------------------------------------------- UiSlider

float UiSlider::clampToRange(float v) const {
    // The bounds may be given in either order: a minimum of 10 and a maximum of 0 clamp to 0
    // through 10.
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    float out = v >= hi ? hi : (v > lo ? v : lo);  // NaN reads as the low end
    if (wholeNumbers_) {
        float whole = std::round(out);
        // Rounding can leave the range, so it steps back inside: in [0, 2.5], 2.5 rounds to 3 and
        // becomes 2. In [0.2, 0.8], 0.8 goes to 1, then 0, then 1 again, fails the check below and
        // stays 0.8.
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
    // The stored value is overwritten, so widening the range again does not bring the earlier
    // value back.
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

// ---------------------------------------------------------------- UiCall

Json UiCall::arguments() const {
    const std::string& a = arg;
    if (a.empty()) return Json::array();
    if (a == "true" || a == "false") return Json::array({a == "true"});
    // A number, or a text in quotes; anything else is the text as written.
    const Json parsed = Json::parse(a, nullptr, false);
    // So 5 gives a number and "5" in quotes gives a string, while null, [1] or {} stay text. The
    // check on the first character keeps a quoted text with leading spaces exactly as written.
    if (!parsed.is_discarded() && (parsed.is_number() || (parsed.is_string() && a.front() == '"')))
        return Json::array({parsed});
    return Json::array({a});
}

Component* UiCall::bound(std::string* problem) const {
    auto fail = [problem](std::string why) -> Component* {
        *problem = std::move(why);
        return nullptr;
    };
    // Leaves the problem text untouched, so callers see an empty string: an unbound call counts as
    // nothing to do, not as an error.
    if (!isBound()) return nullptr;
    Object* o = target.get();
    if (!o) return fail(target.isSet() ? "the target object is gone" : "no target object");
    if (operation.empty()) return fail("no operation named");
    for (const auto& c : o->components()) {
        if (!component.empty() && c->typeName() != component) continue;
        if (c->type().findOperation(operation)) return c.get();
        // A named component is settled by its first match; a second one of the same type is not
        // tried. With no name, the first component that has the operation wins.
        if (!component.empty()) return fail(component + " has no operation '" + operation + "'");
    }
    return fail(component.empty() ? "no component of the target has an operation '" + operation + "'"
                                  : "the target has no " + component + " component");
}

std::string UiCall::problem() const {
    std::string why;
    Component* c = bound(&why);
    if (c) {
        // The lookup cannot come back null here, since bound() returns only a component on which
        // it found this operation.
        const auto arity = c->type().findOperation(operation)->arity();
        const auto given = arguments().size();
        if (arity != given)
            why = operation + " takes " + std::to_string(arity) + " argument(s), the click gives " +
                  std::to_string(given);
    }
    return why;
}

std::string UiCall::invoke() const {
    std::string why;
    Component* c = bound(&why);
    if (!c) return why;
    // Only a FieldError becomes text for the caller; an exception of another type passes through.
    try {
        c->type().findOperation(operation)->invoke(*c, arguments());
    } catch (const FieldError& e) {
        why = e.what();
    }
    return why;
}

Json FieldCodec<UiCall>::dump(const UiCall& c, const DumpContext& d) {
    return Json{{"target", FieldCodec<Ref<Object>>::dump(c.target, d)},
                {"component", c.component},
                {"operation", c.operation},
                {"arg", c.arg}};
}

void FieldCodec<UiCall>::load(UiCall& c, const Json& j, LoadContext& ctx) {
    if (!j.is_object())
        throw FieldError("expected a call {\"target\", \"component\", \"operation\", \"arg\"}, got " +
                         detail::jsonKind(j));
    // Starts from defaults, so keys absent from the JSON do not keep values from an earlier load.
    c = UiCall{};
    for (const auto& [key, value] : j.items()) {
        try {
            if (key == "target")
                FieldCodec<Ref<Object>>::load(c.target, value, ctx);
            else if (key == "component")
                FieldCodec<std::string>::load(c.component, value, ctx);
            else if (key == "operation")
                FieldCodec<std::string>::load(c.operation, value, ctx);
            else if (key == "arg")
                FieldCodec<std::string>::load(c.arg, value, ctx);
            else
                throw FieldError("unknown key (a call has target, component, operation and arg)");
        } catch (const FieldError& e) {
            // Puts the key in front of the message, so an error from a nested codec says which
            // part of the call it concerns.
            throw FieldError("'" + key + "': " + e.what());
        }
    }
    if (c.operation.empty()) throw FieldError("a call names its \"operation\"");
}

void FieldCodec<UiCall>::copy(UiCall& d, const UiCall& s, const CloneMap& map) {
    FieldCodec<Ref<Object>>::copy(d.target, s.target, map);
    d.component = s.component;
    d.operation = s.operation;
    d.arg = s.arg;
}

// ---------------------------------------------------------------- UiButton

std::vector<std::pair<std::string, std::string>> UiButton::problems(bool invoke) const {
    // Holds one entry per call, with an empty text for those without a problem. A call that
    // reports a problem does not stop the ones after it.
    std::vector<std::pair<std::string, std::string>> out;
    const UiCall first = firstCall();
    out.emplace_back("", invoke ? first.invoke() : first.problem());
    for (std::size_t i = 0; i < onClickAlso.size(); ++i) {
        const UiCall& call = onClickAlso[i];
        out.emplace_back("onClickAlso item " + std::to_string(i) + ": ", invoke ? call.invoke() : call.problem());
    }
    return out;
}

std::string UiButton::bindingProblem() const {
    std::string all;
    for (const auto& [label, why] : problems(false))
        if (!why.empty()) all += (all.empty() ? "" : "; ") + label + why;
    return all;
}

void UiButton::click() {
    // Counted before the calls run, so an operation that reads the count sees this click included,
    // and a click whose calls all fail still counts.
    ++clickCount_;
    for (const auto& [label, why] : problems(true))
        if (!why.empty()) log().warn("button '{}': the click skips a call: {}{}", world().pathOf(object()), label, why);
}

void UiButton::onCreate() {
    if (const std::string problem = bindingProblem(); !problem.empty())
        log().warn("button '{}': {}", world().pathOf(object()), problem);
}

void UiButton::onFrame() {
    if (UiSystem::of(world()).clickedThisFrame() == this) click();
}

}  // namespace throng
