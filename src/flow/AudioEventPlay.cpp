#include "flow/AudioEventPlay.h"

#include "flow/AudioManager.h"

void AudioEventPlay::playTheClip(std::string clip) {
    if (AudioManager* audio = AudioManager::instance(world()).get()) audio->playMyClip(std::move(clip));
}
