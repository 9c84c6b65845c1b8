#pragma once
// The count of moves left (a scene singleton). Setting the count stops the
// danger effect; using the last move, or a move with none left, loses the
// level 2 s later unless the count has been raised again by then.

#include <cstdint>

#include "platform/core/World.h"
#include "platform/scene/Table.h"
#include "platform/ui/Widgets.h"

class MovesUiManager final : public throng::Component {
    THRONG_COMPONENT(MovesUiManager)
public:
    throng::Ref<throng::UiText> movesText;

    // This world's one MovesUiManager (see World::singleton).
    static throng::Ref<MovesUiManager>& instance(throng::World& world) { return world.singleton<MovesUiManager>(); }

    // The grace time between running out and the loss.
    static constexpr double kGraceTime = 2.0;

    static void describe(throng::Table<MovesUiManager>& t) {
        t.setting("movesText", &MovesUiManager::movesText).tooltip("A text for the count (not written by the game)");
        t.state("availableMoves", &MovesUiManager::availableMoves);
        t.operation("increaseTheMovesCount", &MovesUiManager::increaseTheMovesCount);
        t.operation("decreaseTheMoves", &MovesUiManager::decreaseTheMoves);
        t.operation("returnTheAvailableMoves", &MovesUiManager::returnTheAvailableMoves);
    }

    // Replaces the count, not adds to it.
    void increaseTheMovesCount(std::int32_t amount);
    void decreaseTheMoves();
    std::int32_t returnTheAvailableMoves() const { return availableMoves; }

protected:
    void onCreate() override;

private:
    throng::Routine gameOverWithDelay();
    std::int32_t availableMoves = 0;
};
