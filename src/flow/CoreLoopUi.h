#pragma once
// The shared interface's scene singleton, on the persistent root. It turns
// the end of a run into screens: the win panel 2 s after a win, the death
// panel 1 s after a loss, each hiding the heads-up display, tapping and
// reporting the result. A win also advances the saved progress and shows the
// diamond reward. The panels' buttons call restartTheLevel, which pays out a
// won level's diamonds and starts the game afresh from the core scene.
//
// Each outcome is latched on its own: repeats of one start its sequence
// once, and a loss after a win still runs the lose sequence.

#include "platform/core/World.h"
#include "platform/scene/Table.h"

class CoreLoopUi final : public throng::Component {
    THRONG_COMPONENT(CoreLoopUi)
public:
    throng::Ref<throng::Object> commonLevel;
    throng::Ref<throng::Object> WinPanel;
    throng::Ref<throng::Object> deathPanel;
    throng::Ref<throng::Object> hudCanvas;

    // This world's one CoreLoopUi (see World::singleton).
    static throng::Ref<CoreLoopUi>& instance(throng::World& world) { return world.singleton<CoreLoopUi>(); }

    static void describe(throng::Table<CoreLoopUi>& t) {
        t.setting("commonLevel", &CoreLoopUi::commonLevel)
            .tooltip("The persistent root; destroyed before the core scene is loaded again");
        t.setting("WinPanel", &CoreLoopUi::WinPanel).tooltip("Shown 2 s after a win");
        t.setting("deathPanel", &CoreLoopUi::deathPanel).tooltip("Shown 1 s after a loss");
        t.setting("hudCanvas", &CoreLoopUi::hudCanvas).tooltip("The heads-up display, hidden with either panel");
        t.state("hasWon", &CoreLoopUi::hasWon);
        t.state("hasLost", &CoreLoopUi::hasLost);
        t.operation("onWinningGame", &CoreLoopUi::onWinningGame);
        t.operation("onLoosingGame", &CoreLoopUi::onLoosingGame);
        t.operation("checkIfWon", &CoreLoopUi::checkIfWon);
        t.operation("checkIfLost", &CoreLoopUi::checkIfLost);
        t.operation("restartTheLevel", &CoreLoopUi::restartTheLevel);
    }

    void onWinningGame();
    void onLoosingGame();
    bool checkIfWon() const { return hasWon; }
    bool checkIfLost() const { return hasLost; }
    // The win panel's button passes true, the death panel's false.
    void restartTheLevel(bool isWinButton);

protected:
    void onCreate() override;

private:
    throng::Routine winSequence();
    throng::Routine looseSequence();
    throng::Routine restartSequence(float delay);

    bool hasWon = false;
    bool hasLost = false;
};
