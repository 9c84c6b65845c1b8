/*
 * Passes the clip's name to the world's AudioManager, or does nothing without one.
 */
#include "flow/AudioEventPlay.h"

#include "flow/AudioManager.h"

void AudioEventPlay::playTheClip(const std::string& clip) {
    if (AudioManager* audio = AudioManager::instance(world()).get()) audio->playMyClip(clip);
}
