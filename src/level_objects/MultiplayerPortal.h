#pragma once
// A gate on the track that adds its value in runners to the crowd that runs
// into it, or takes that many away, once. Gates may stand in pairs: using
// one greys out its partner, which stays usable. The gate only decides when
// and by how much; the crowd's FormationManager carries out the change and
// may drop the request (a gain for an opponent, a crowd that is busy, has
// won or is dead). The gate counts as used once it has asked.
//
// The crowd enters with the sphere collider on its crowd root, the object
// that also carries its FormationManager.

#include <cstdint>

#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/Table.h"

class MultiplayerPortal final : public throng::Component {
    THRONG_COMPONENT(MultiplayerPortal)
public:
    throng::Ref<throng::Object> objTohide;
    throng::Ref<throng::Object> negativeFx;
    throng::Ref<throng::Object> positiveFx;
    throng::Ref<throng::TextLabel> text;
    std::int32_t value = 5;
    bool isNegative = false;
    bool singlePortal = false;
    throng::Ref<MultiplayerPortal> otherPortal;
    throng::Ref<throng::SpriteRenderer> circularsprite;
    throng::Color transparentColor{1, 1, 1, 1};
    throng::Color positiveColor{1, 1, 1, 1};
    throng::Color negativeColor{1, 1, 1, 1};
    throng::Color negtaiveTextColor{1, 1, 1, 1};
    throng::Color positiveTextColor{1, 1, 1, 1};

    static void describe(throng::Table<MultiplayerPortal>& t) {
        t.setting("objTohide", &MultiplayerPortal::objTohide).tooltip("The gate's body, hidden once used");
        t.setting("negativeFx", &MultiplayerPortal::negativeFx).tooltip("Inactive effect shown when a loss is used");
        t.setting("positiveFx", &MultiplayerPortal::positiveFx).tooltip("Inactive effect shown when a gain is used");
        t.setting("text", &MultiplayerPortal::text).tooltip("Shows the signed number");
        t.setting("value", &MultiplayerPortal::value)
            .tooltip("Runners added or removed; the sign comes from isNegative");
        t.setting("isNegative", &MultiplayerPortal::isNegative).tooltip("Removes runners instead of adding them");
        t.setting("singlePortal", &MultiplayerPortal::singlePortal).tooltip("Stands alone, without a partner");
        t.setting("otherPortal", &MultiplayerPortal::otherPortal).tooltip("The partner, faded when this one is used");
        t.setting("circularsprite", &MultiplayerPortal::circularsprite).tooltip("The round coloured panel");
        t.setting("transparentColor", &MultiplayerPortal::transparentColor);
        t.setting("positiveColor", &MultiplayerPortal::positiveColor).tooltip("Panel colour of a gain");
        t.setting("negativeColor", &MultiplayerPortal::negativeColor).tooltip("Panel colour of a loss");
        t.setting("negtaiveTextColor", &MultiplayerPortal::negtaiveTextColor).tooltip("Label colour of a loss");
        t.setting("positiveTextColor", &MultiplayerPortal::positiveTextColor).tooltip("Label colour of a gain");
        t.state("hasCollected", &MultiplayerPortal::hasCollected);
        t.operation("chechForNegativeAndPositive", &MultiplayerPortal::chechForNegativeAndPositive);
        t.operation("fadeThePortal", &MultiplayerPortal::fadeThePortal);
    }

    // Label text and colours from the settings.
    void chechForNegativeAndPositive();
    // Greys out the label and panel only: a faded gate still acts in full.
    void fadeThePortal();
    bool collected() const { return hasCollected; }

protected:
    void onStart() override;
    void onTriggerEnter(throng::Collider& other) override;
    // While a level is edited the designer sees each gate as it will play.
    void onDrawGizmos(throng::Gizmos& g) override;

private:
    bool hasCollected = false;
};
