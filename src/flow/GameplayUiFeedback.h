#pragma once
// Short pop-ups of the heads-up display (a scene singleton): the win text,
// a zone-cleared text, praise words standing over a point of the scene and a
// danger flash. Each pop-up but the win text is a copy of a template kept
// hidden in the display; the copies shrink away after a second and go after
// two. The praise words are laid out by anchors in the zone-cleared text's
// parent, which should cover the screen so that a viewport point is a point
// of the parent.
//
// Nothing of the game calls these on its own: a level reaches them through
// FeedbackCue, and a designer's button may bind them.

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/scene/Table.h"

class GameplayUiFeedback final : public throng::Component {
    THRONG_COMPONENT(GameplayUiFeedback)
public:
    throng::Ref<throng::Object> winTxt;
    throng::Template zoneClearText;
    throng::Template dangerEffect;
    std::vector<throng::Template> complimentTexts;
    std::vector<std::string> complimentStrings;

    // This world's one GameplayUiFeedback (see World::singleton).
    static throng::Ref<GameplayUiFeedback>& instance(throng::World& world) {
        return world.singleton<GameplayUiFeedback>();
    }

    // How long a pop-up stays, and when and how fast it shrinks away.
    static constexpr double kPopUpLife = 2.0;
    static constexpr double kShrinkDelay = 1.0;
    static constexpr float kShrinkTime = 0.4f;

    static void describe(throng::Table<GameplayUiFeedback>& t) {
        t.setting("winTxt", &GameplayUiFeedback::winTxt).tooltip("The win text, hidden until onGameWin");
        t.setting("zoneClearText", &GameplayUiFeedback::zoneClearText)
            .tooltip("Template of the zone-cleared text; its parent also receives the praise texts");
        t.setting("dangerEffect", &GameplayUiFeedback::dangerEffect)
            .tooltip("Template of the danger flash; copies are made beside it");
        t.setting("complimentTexts", &GameplayUiFeedback::complimentTexts)
            .tooltip("Templates of praise texts, each a UiText with its own UiRect; one is picked at random");
        t.setting("complimentStrings", &GameplayUiFeedback::complimentStrings)
            .tooltip("The praise words; one is picked at random and shown with \"!\"");
        t.state("hasWon", &GameplayUiFeedback::hasWon);
        t.operation("onGameWin", &GameplayUiFeedback::onGameWin);
        t.operation("showClearZoneTXT", &GameplayUiFeedback::showClearZoneTXT);
        t.operation("showComplimentText", &GameplayUiFeedback::showComplimentText);
        t.operation("showDangerEffect", &GameplayUiFeedback::showDangerEffect);
    }

    void onGameWin();
    void showClearZoneTXT();
    // Praise over `hitPoint`, a world position, as the scene's main camera
    // sees it. Dropped when there is no camera or nothing to pick from.
    void showComplimentText(throng::Vec3 hitPoint);
    void showDangerEffect();
    // Waits a second, then shrinks the object to nothing over 0.4 s.
    throng::Routine delalyedScaleDown(throng::Ref<throng::Object> objToAnimate);

protected:
    void onCreate() override;
    void onPhysicsStep() override {}

private:
    bool hasWon = false;
};
