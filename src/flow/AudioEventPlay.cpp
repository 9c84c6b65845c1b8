#include "flow/AudioEventPlay.h"

#include "flow/AudioManager.h"

void AudioEventPlay::playTheClip(std::string clip) {
    if (AudioManager::instance) AudioManager::instance->playMyClip(std::move(clip));
}
