#pragma once
// Where a level wants the heads-up display's feedback, placed once per level
// beside its managers: it watches the player's crowd and, when the crowd
// grows by `praiseGain` runners or more within `window` seconds (a big gain
// gate), shows praise words over the crowd; when it loses `dangerShare` of
// its size or more within `window` (a trap, a fight), shows the danger
// flash. After either it rests for a window and then watches afresh from
// the crowd as it is then, so one gate gives one praise. It stops watching once the ending tower has
// formed: the stairs' cutters are the reward, not a danger.
//
// A level without one plays as before; with one but no display
// (GameplayUiFeedback) it changes nothing either.

#include <deque>

#include "crowd/FormationManager.h"
#include "platform/scene/Table.h"

class FeedbackCue final : public throng::Component {
    THRONG_COMPONENT(FeedbackCue)
public:
    throng::Ref<FormationManager> crowd;
    std::int32_t praiseGain = 10;
    float dangerShare = 0.5f;
    float window = 1.0f;
    throng::Vec3 praiseOffset{0.0f, 2.0f, 0.0f};

    static void describe(throng::Table<FeedbackCue>& t) {
        t.setting("crowd", &FeedbackCue::crowd).tooltip("The player's crowd to watch");
        t.setting("praiseGain", &FeedbackCue::praiseGain)
            .tooltip("Runners gained within the window that earn praise words")
            .range(1, 1000);
        t.setting("dangerShare", &FeedbackCue::dangerShare)
            .tooltip("Share of the crowd lost within the window that flashes danger")
            .range(0.05f, 1.0f);
        t.setting("window", &FeedbackCue::window)
            .tooltip("Seconds a gain or a loss is counted over")
            .range(0.1f, 10.0f);
        t.setting("praiseOffset", &FeedbackCue::praiseOffset).tooltip("Where over the crowd the praise stands");
        t.state("praiseCount", &FeedbackCue::praiseCount);
        t.state("dangerCount", &FeedbackCue::dangerCount);
    }

protected:
    // After the frame, so the crowd has recounted itself in it.
    void onAfterFrame() override;

private:
    struct Sample {
        double time;
        int size;
    };
    std::deque<Sample> recent;
    double quietUntil = 0;
    std::int32_t praiseCount = 0;
    std::int32_t dangerCount = 0;
};
