#pragma once
// Gives a runner one of its looks at random when it is created, so a crowd
// cloned from one template does not look like copies of one figure. The
// looks are objects under the runner; exactly one is left active, whatever
// the template had switched on.

#include <vector>

#include "platform/scene/Table.h"

class RandomCrowdSkin : public throng::Component {
    THRONG_COMPONENT(RandomCrowdSkin)
public:
    static void describe(throng::Table<RandomCrowdSkin>& t) {
        t.setting("allSkins", &RandomCrowdSkin::allSkins).tooltip("The runner's looks; one is shown, picked at random");
    }

protected:
    void onCreate() override;

private:
    std::vector<throng::Ref<throng::Object>> allSkins;
};
