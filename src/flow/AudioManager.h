#pragma once
// The one sound-effects player of the whole run. The first manager made
// survives scene loads; every scene brings its own copy so that any scene can
// be played alone, and that copy removes itself when a manager already lives.
//
// Clips are names of files under the assets' sounds/ folder ("pop" for
// sounds/pop.wav). `fxSource` is the object the effects sound from.
//
// The manager's object is marked to survive loads from its root, so it
// should be a root object of its own.

#include <string>

#include "platform/core/World.h"
#include "platform/scene/Table.h"

class AudioManager final : public throng::Component {
    THRONG_COMPONENT(AudioManager)
public:
    throng::Ref<throng::Object> fxSource;

    // This world's one AudioManager (see World::singleton).
    static throng::Ref<AudioManager>& instance(throng::World& world) { return world.singleton<AudioManager>(); }

    static void describe(throng::Table<AudioManager>& t) {
        t.setting("fxSource", &AudioManager::fxSource).tooltip("The object the sound effects come from");
        t.operation("playMyClip", &AudioManager::playMyClip);
    }

    // Plays once; it does not cut off the one-shots still sounding.
    void playMyClip(const std::string& clip);

protected:
    void onCreate() override;
};
