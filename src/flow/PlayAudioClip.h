#pragma once
// Sounds its clip once, `delay` seconds after its object is created: an
// effect object placed inactive sounds when it is first shown, and every
// clone sounds anew. An object gone before the delay sounds nothing.

#include <string>

#include "platform/scene/Table.h"

class PlayAudioClip final : public throng::Component {
    THRONG_COMPONENT(PlayAudioClip)
public:
    std::string audioClip;
    float delay = 0;

    static void describe(throng::Table<PlayAudioClip>& t) {
        t.setting("audioClip", &PlayAudioClip::audioClip).tooltip("A clip under sounds/, without the extension");
        t.setting("delay", &PlayAudioClip::delay).tooltip("Seconds from creation to the sound");
        t.operation("playTheClip", &PlayAudioClip::playTheClip);
    }

    void playTheClip();

protected:
    void onCreate() override;

private:
    throng::Routine delayedPlay();
};
