#pragma once
// The win screen's diamond reward (a scene singleton). When the win screen
// shows, the reward is the level's diamonds times the multiplier reached on
// the stairs; it is shown but not saved. When the player goes on, it is paid
// into the saved DIAMONDS total: at most 50 diamonds fly to the counter, each
// adding one as it lands (CoinMovingUi), and the rest is added at once. The
// total's counter follows the saved value, so it climbs as they land; it
// does so whenever this component is active, so a scene that shows the
// counter during play puts it on an object active during play (the core
// scene: its root), not on the hidden win panel.

#include <cstdint>

#include "platform/core/World.h"
#include "platform/scene/Table.h"
#include "platform/ui/Widgets.h"

class DiamondRewardSystem final : public throng::Component {
    THRONG_COMPONENT(DiamondRewardSystem)
public:
    throng::Template flyingDiamond;
    throng::Ref<throng::Object> panel;
    throng::Ref<throng::Object> nextButton;
    throng::Ref<throng::UiText> diamondCollectedText;
    throng::Ref<throng::UiText> totalDiamondsText;
    float coinMin = 0;
    float coinMax = 0;

    // This world's one DiamondRewardSystem (see World::singleton).
    static throng::Ref<DiamondRewardSystem>& instance(throng::World& world) {
        return world.singleton<DiamondRewardSystem>();
    }

    // More than this many would crowd the screen; the rest is paid at once.
    static constexpr std::int32_t kMostFlying = 50;

    static void describe(throng::Table<DiamondRewardSystem>& t) {
        t.setting("flyingDiamond", &DiamondRewardSystem::flyingDiamond)
            .tooltip("The flying diamond (with CoinMovingUi), kept hidden; copies are made beside it");
        t.setting("panel", &DiamondRewardSystem::panel).tooltip("The reward panel, hidden when the diamonds fly");
        t.setting("nextButton", &DiamondRewardSystem::nextButton).tooltip("Hidden when the diamonds fly");
        t.setting("diamondCollectedText", &DiamondRewardSystem::diamondCollectedText).tooltip("Shows the reward");
        t.setting("totalDiamondsText", &DiamondRewardSystem::totalDiamondsText).tooltip("Shows the saved total");
        t.setting("coinMin", &DiamondRewardSystem::coinMin).tooltip("Least scatter around the flying diamond's place");
        t.setting("coinMax", &DiamondRewardSystem::coinMax).tooltip("Most scatter around the flying diamond's place");
        t.state("diamonds", &DiamondRewardSystem::diamonds);
        t.operation("setTheDiamondsAmount", &DiamondRewardSystem::setTheDiamondsAmount);
        t.operation("spawnDiamonds", &DiamondRewardSystem::spawnDiamonds);
        t.operation("returnTheDiamonds", &DiamondRewardSystem::returnTheDiamonds);
    }

    void setTheDiamondsAmount();
    void spawnDiamonds(std::int32_t amount);
    std::int32_t returnTheDiamonds() const { return diamonds; }

protected:
    void onCreate() override;
    void onPhysicsStep() override;

private:
    std::int32_t diamonds = 0;
};
