#pragma once
// A cutter on the ending stairs. Runners of the finished tower that pass it
// drop off; the cutter shows its cutting effect in the leader's lane.

#include "platform/scene/Table.h"

class CutterEnding final : public throng::Component {
    THRONG_COMPONENT(CutterEnding)
public:
    static void describe(throng::Table<CutterEnding>& t) {
        t.setting("fx", &CutterEnding::fx).tooltip("The cutting effect, an inactive child");
        t.operation("onCutting", &CutterEnding::onCutting);
    }

    // A runner was cut here.
    void onCutting();

private:
    throng::Ref<throng::Object> fx;
};
