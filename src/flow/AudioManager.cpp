#include "flow/AudioManager.h"

#include "platform/audio/Audio.h"
#include "platform/core/World.h"

using namespace throng;

void AudioManager::onCreate() {
    Ref<AudioManager>& slot = instance(world());
    if (slot) {
        // Not the instance, so nothing can reach it before it goes at the
        // end of the frame.
        world().destroy(object());
        return;
    }
    slot = Ref<AudioManager>(this);
    world().markSurvivesLoads(object());
}

void AudioManager::playMyClip(const std::string& clip) { Audio::of(world()).playOneShot(clip, fxSource.get()); }
