#pragma once
// The line across the track before the ending stairs (a scene singleton).
// When the crowd leader crosses it the run along the track ends; from then
// on a crowd that runs out of runners has won instead of lost.

#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Table.h"

class EndingLine final : public throng::Component {
    THRONG_COMPONENT(EndingLine)
public:
    // This world's one EndingLine (see World::singleton).
    static throng::Ref<EndingLine>& instance(throng::World& world) { return world.singleton<EndingLine>(); }

    static void describe(throng::Table<EndingLine>& t) {
        t.state("hasCrossedLine", &EndingLine::hasCrossedLine);
        t.operation("checkIfCrossedWinLine", &EndingLine::checkIfCrossedWinLine);
    }

    bool checkIfCrossedWinLine() const { return hasCrossedLine; }

protected:
    void onCreate() override;
    void onTriggerEnter(throng::Collider& other) override;

private:
    bool hasCrossedLine = false;
};
