#pragma once
// A diamond on the track, collected once by the crowd leader or any runner
// of the player's crowd. It bursts, taps the phone softly and adds one to
// the level's diamond count, which the win screen pays out.

#include "platform/scene/Table.h"

class DiamondGem final : public throng::Component {
    THRONG_COMPONENT(DiamondGem)
public:
    throng::Ref<throng::Object> explodeFx;

    static void describe(throng::Table<DiamondGem>& t) {
        t.setting("explodeFx", &DiamondGem::explodeFx).tooltip("The burst, an inactive child of the diamond");
        t.state("hasCollected", &DiamondGem::hasCollected);
        t.operation("collectGem", &DiamondGem::collectGem);
    }

    void collectGem();
    bool collected() const { return hasCollected; }

protected:
    void onTriggerEnter(throng::Collider& other) override;

private:
    bool hasCollected = false;
};
