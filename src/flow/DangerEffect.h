#pragma once
// The warning image of the heads-up display (a scene singleton), on the
// object of a UiImage: started with a duration, it shows the image filling
// from nothing to full over that time and shows the out-of-moves text;
// stopped, it hides both and leaves the fill where it was. A start while it
// runs changes nothing.

#include "platform/core/World.h"
#include "platform/scene/Table.h"
#include "platform/ui/Widgets.h"

class DangerEffect final : public throng::Component {
    THRONG_COMPONENT(DangerEffect)
public:
    throng::Ref<throng::Object> textOutOFMoves;

    // This world's one DangerEffect (see World::singleton).
    static throng::Ref<DangerEffect>& instance(throng::World& world) { return world.singleton<DangerEffect>(); }

    static void describe(throng::Table<DangerEffect>& t) {
        t.setting("textOutOFMoves", &DangerEffect::textOutOFMoves)
            .tooltip("The out-of-moves text, hidden until the effect starts");
        t.state("timeToFill", &DangerEffect::timeToFill);
        t.state("canFill", &DangerEffect::canFill);
        t.state("myImage", &DangerEffect::myImage);
        t.operation("startingTheEffect", &DangerEffect::startingTheEffect);
        t.operation("stopTheEffect", &DangerEffect::stopTheEffect);
    }

    void startingTheEffect(float duration);
    void stopTheEffect();

protected:
    void onCreate() override;
    void onStart() override;
    void onFrame() override;

private:
    float timeToFill = 0;
    bool canFill = false;
    throng::Ref<throng::UiImage> myImage;
};
