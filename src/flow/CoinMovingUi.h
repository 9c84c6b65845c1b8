#pragma once
// One flying diamond of the reward payout (on the template and each clone):
// after `delay` it flies straight to `toTransform` at `speed`, and once within
// 5 units it lands: one diamond more in the saved total, a light tap, gone.
// A clone placed that close lands in its first frame, delay or not.

#include "platform/scene/Table.h"

class CoinMovingUi final : public throng::Component {
    THRONG_COMPONENT(CoinMovingUi)
public:
    throng::Ref<throng::Object> toTransform;
    float speed = 0;
    float delay = 0;
    bool canMove = false;

    static void describe(throng::Table<CoinMovingUi>& t) {
        t.setting("toTransform", &CoinMovingUi::toTransform).tooltip("Where the diamond flies: the total's counter");
        t.setting("speed", &CoinMovingUi::speed).tooltip("World units per second");
        t.setting("delay", &CoinMovingUi::delay).tooltip("Seconds from being shown to the start of the flight");
        t.setting("canMove", &CoinMovingUi::canMove).tooltip("Leave off on the template; on once the flight starts");
        t.state("isDead", &CoinMovingUi::isDead);
    }

    // Within this many world units of the target a diamond has landed.
    static constexpr float kLandingDistance = 5.0f;

protected:
    void onEnable() override;
    void onFrame() override;

private:
    throng::Routine delayToMove();
    bool isDead = false;
};
