#pragma once
// The run's progress bar (a scene singleton): each frame the slider shows how
// far the leader's follower has come along the track. With no leader (the
// core scene alone, or while a level loads) the slider is left as it is.

#include "platform/core/World.h"
#include "platform/scene/Table.h"
#include "platform/ui/Widgets.h"

class LevelProgressManager final : public throng::Component {
    THRONG_COMPONENT(LevelProgressManager)
public:
    throng::Ref<throng::UiSlider> slider;

    // This world's one LevelProgressManager (see World::singleton).
    static throng::Ref<LevelProgressManager>& instance(throng::World& world) {
        return world.singleton<LevelProgressManager>();
    }

    static void describe(throng::Table<LevelProgressManager>& t) {
        t.setting("slider", &LevelProgressManager::slider).tooltip("Its range clamps the progress it is given");
        t.operation("UpdateTheProgress", &LevelProgressManager::UpdateTheProgress);
    }

    void UpdateTheProgress();

protected:
    void onCreate() override;
    void onFrame() override { UpdateTheProgress(); }
};
