/*
 * Keeps the latest requested state with its time; repeating the same name still counts as a new
 * request.
 */
#include "platform/animation/Animator.h"

#include "platform/core/World.h"

namespace throng {

void Animator::onCreate() {
    if (state_.empty()) state_ = initialState;
}

void Animator::play(std::string stateName) {
    World& w = world();
    state_ = std::move(stateName);
    stateTime_ = w.time();
    ++requests_;
    w.record("animation", state_, &object());
}

}  // namespace throng
