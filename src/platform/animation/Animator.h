#pragma once
// A character animator. Game code requests a state by name ("Idle",
// "Walking", "Win", "Defeat"); the animator records the state and when it
// was requested, and the renderer poses the character from that. Each
// request is recorded as an "animation" facility call.

#include <string>

#include "platform/scene/Table.h"

namespace throng {

class Animator final : public Component {
    THRONG_COMPONENT(Animator)
public:
    std::string initialState = "Idle";

    static void describe(Table<Animator>& t) {
        t.setting("initialState", &Animator::initialState).tooltip("The state shown before any request");
        t.state("state", &Animator::state_);
        t.state("stateTime", &Animator::stateTime_);
        t.state("requests", &Animator::requests_);
        t.operation("play", &Animator::play);
    }

    void play(std::string stateName);
    const std::string& state() const { return state_; }
    // Game time of the latest request.
    double stateTime() const { return stateTime_; }

protected:
    void onCreate() override;

private:
    std::string state_;
    double stateTime_ = 0;
    int requests_ = 0;
};

}  // namespace throng
