#include "level_objects/FeedbackCue.h"

#include <algorithm>

#include "flow/GameplayUiFeedback.h"

using namespace throng;

void FeedbackCue::onAfterFrame() {
    const FormationManager* watched = crowd.get();
    if (!watched || watched->checkIfEndingHasFormed()) return;
    const double now = world().time();
    const int size = watched->retunrnTheSize();
    // A gate adds its runners one by one over half a second; counting from
    // the last cue's end rather than its start keeps one gate to one praise.
    if (now < quietUntil) {
        recent.assign(1, Sample{now, size});
        return;
    }
    recent.push_back({now, size});
    while (recent.size() > 1 && now - recent.front().time > window) recent.pop_front();

    int least = size;
    int most = size;
    for (const Sample& s : recent) {
        least = std::min(least, s.size);
        most = std::max(most, s.size);
    }
    GameplayUiFeedback* feedback = GameplayUiFeedback::instance(world()).get();
    const int lost = most - size;
    if (size - least >= praiseGain) {
        ++praiseCount;
        if (feedback) feedback->showComplimentText(watched->object().position() + praiseOffset);
    } else if (lost >= 1 && static_cast<float>(lost) >= dangerShare * static_cast<float>(most)) {
        ++dangerCount;
        if (feedback) feedback->showDangerEffect();
    } else {
        return;
    }
    quietUntil = now + window;
    recent.assign(1, Sample{now, size});
}
