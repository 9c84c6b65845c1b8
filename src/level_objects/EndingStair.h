#pragma once
// One step of the ending staircase. Its label shows the multiplier it
// grants ("X3"); the first time the leader's body touches it, that multiplier
// becomes the level's reward multiplier. The leader reports the touch.

#include <cstdint>

#include "platform/render/TextLabel.h"
#include "platform/scene/Table.h"

class EndingStair final : public throng::Component {
    THRONG_COMPONENT(EndingStair)
public:
    std::int32_t value = 0;
    bool maxValue = false;
    throng::Ref<throng::TextLabel> textDisplay;

    static void describe(throng::Table<EndingStair>& t) {
        t.setting("value", &EndingStair::value).tooltip("The multiplier this step grants");
        t.setting("maxValue", &EndingStair::maxValue).tooltip("Set on the top step, the highest multiplier");
        t.setting("textDisplay", &EndingStair::textDisplay).tooltip("The label on the step");
        t.state("hasStepped", &EndingStair::hasStepped);
        t.operation("onSteppingTheStair", &EndingStair::onSteppingTheStair);
    }

    void onSteppingTheStair();
    bool stepped() const { return hasStepped; }

protected:
    void onStart() override;
    // Level designers see the label while they place the steps.
    void onDrawGizmos(throng::Gizmos& g) override;

private:
    void showTheValue();

    bool hasStepped = false;
};
