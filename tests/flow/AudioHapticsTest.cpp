// Sounds played after a delay through the one audio manager, and the taps'
// options.

#include <gtest/gtest.h>

#include "flow/AudioManager.h"
#include "flow/FlowGame.h"
#include "flow/HapticManager.h"
#include "flow/PlayAudioClip.h"

namespace throng::test {
namespace {

TEST(AudioHaptics, ADelayedSoundWhoseObjectGoesFirstPlaysNothing) {
    World w;
    Object& audio = w.createObject("Audio");
    audio.addComponent<AudioManager>().fxSource = &audio;
    auto sound = [&](const char* name, const char* clip) {
        Object& o = w.createObject(name);
        // The object stays inactive until its clip and delay are set, so the component does not
        // come alive with the fields still unset.
        o.setActive(false);
        auto& p = o.addComponent<PlayAudioClip>();
        p.audioClip = clip;
        p.delay = 0.5f;
        o.setActive(true);  // created now: the delay counts from here
        return Ref<Object>(&o);
    };
    sound("Kept", "win");
    Ref<Object> gone = sound("Gone", "lose");
    // Twenty frames are about 0.33 s, inside the 0.5 s delay, so "Gone" is destroyed while its
    // sound is still waiting. The second twenty take the clock to about 0.67 s, past the moment
    // when both sounds would have been due.
    stepFrames(w, 20);
    w.destroy(*gone);
    stepFrames(w, 20);
    const auto played = callsOf(w, "audio", "playOneShot");
    // This has to be an assert, because the next lines index the first record.
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].args, Json::array({"win"}));
    // The target is the manager's own object because fxSource was pointed at it above.
    EXPECT_EQ(played[0].target, "Audio");
}

TEST(AudioHaptics, EveryTapGoesOutWithoutFallbackRumbleOrPatternHost) {
    World w;
    auto& haptics = w.createObject("Haptics").addComponent<HapticManager>();
    haptics.playTheLightHaptics();
    haptics.playTheSoftHaptics();
    haptics.playTheHeavyHaptics();
    const auto taps = callsOf(w, "haptics");
    ASSERT_EQ(taps.size(), 3u);
    // All three taps must carry these same options, so only the call name tells them apart. The
    // recorded arguments are an array holding this one object, hence the wrapping in the
    // comparison below.
    const Json options = {
        {"fallbackToVibration", false}, {"alsoRumble", false}, {"patternHost", nullptr}, {"controller", -1}};
    const char* kinds[] = {"light", "soft", "heavy"};
    for (std::size_t i = 0; i < taps.size(); ++i) {
        EXPECT_EQ(taps[i].call, kinds[i]);
        EXPECT_EQ(taps[i].args, Json::array({options}));
    }
}

}  // namespace
}  // namespace throng::test
