#pragma once
// Plays a clip through the surviving audio manager, for level data that binds
// a sound to an event of its own (an animation's, say).

#include <string>

#include "platform/scene/Table.h"

class AudioEventPlay final : public throng::Component {
    THRONG_COMPONENT(AudioEventPlay)
public:
    static void describe(throng::Table<AudioEventPlay>& t) { t.operation("playTheClip", &AudioEventPlay::playTheClip); }

    void playTheClip(const std::string& clip);
};
