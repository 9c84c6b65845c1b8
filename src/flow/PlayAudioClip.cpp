/*
 * Starts a routine on creation that waits, then hands the clip to the AudioManager; with no
 * manager, nothing plays.
 */
#include "flow/PlayAudioClip.h"

#include "flow/AudioManager.h"

using namespace throng;

void PlayAudioClip::onCreate() { startRoutine(delayedPlay()); }

Routine PlayAudioClip::delayedPlay() {
    co_await wait(delay);
    playTheClip();
}

void PlayAudioClip::playTheClip() {
    if (AudioManager* audio = AudioManager::instance(world()).get()) audio->playMyClip(audioClip);
}
