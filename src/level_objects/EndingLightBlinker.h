#pragma once
// The running lights of the ending set piece: the bulbs light one after
// another, then go dark one after another, for as long as the level is
// loaded (from the level's start, not only at the ending).

#include <string>
#include <vector>

#include "platform/render/MeshRenderer.h"
#include "platform/scene/Table.h"

class EndingLightBlinker : public throng::Component {
    THRONG_COMPONENT(EndingLightBlinker)
public:
    std::vector<throng::Ref<throng::MeshRenderer>> allRenderers;
    std::string lightOnMat;
    std::string lightOffMat;
    float totalLoopTime = 1.2f;

    static void describe(throng::Table<EndingLightBlinker>& t) {
        t.setting("allRenderers", &EndingLightBlinker::allRenderers).tooltip("The bulbs, in the order they light up");
        t.setting("lightOnMat", &EndingLightBlinker::lightOnMat).tooltip("Material of a lit bulb");
        t.setting("lightOffMat", &EndingLightBlinker::lightOffMat).tooltip("Material of a dark bulb");
        t.setting("totalLoopTime", &EndingLightBlinker::totalLoopTime)
            .tooltip("Seconds to light every bulb, and again to darken them all");
    }

protected:
    void onStart() override;

private:
    throng::Routine delayedBlinkLoop();
};
