#pragma once
// The saved progress (a scene singleton on the persistent root, so it exists
// before the loader reads the progress and lives through the win sequence):
// writes the first-run values, shows the current and next level numbers,
// advances the progress after a win, and a debug key that wins at once.
//
// The progress is a set of integers in the settings store. The key names
// below are the whole list the game uses; SOUND, VIBRATION, BEST and COLOR
// are written but read by nobody.
//
// Levels are build indexes 1 to totalLevels of the loader. Scene 1 is played
// once; after the last one the cycle goes back to 2, while CURRENTLEVEL,
// the number the player sees, keeps counting.
//
// The settings file is outside input. A level key (CURRENTLEVEL, NEXTLEVEL,
// SCENEX) that is missing or out of range, as a first run cut off on an
// older build or a hand-edited file leaves it, is warned about and takes its
// first-run value; the other keys stay as saved. A lost `start` beside saved
// progress is mended to 1, not taken for a first run. Counters stop at the 32-bit
// top instead of wrapping.

#include <string>

#include "platform/core/World.h"
#include "platform/scene/Table.h"
#include "platform/ui/Widgets.h"

class LevelingSystem final : public throng::Component {
    THRONG_COMPONENT(LevelingSystem)
public:
    static constexpr const char* kStart = "start";
    static constexpr const char* kCurrentLevel = "CURRENTLEVEL";
    static constexpr const char* kNextLevel = "NEXTLEVEL";
    static constexpr const char* kDiamonds = "DIAMONDS";
    static constexpr const char* kColor = "COLOR";
    static constexpr const char* kSound = "SOUND";
    static constexpr const char* kVibration = "VIBRATION";
    static constexpr const char* kBest = "BEST";
    static constexpr const char* kSceneX = "SCENEX";

    throng::Ref<throng::UiText> CurrentLevelText;
    throng::Ref<throng::UiText> nextLevelText;

    // This world's one LevelingSystem (see World::singleton).
    static throng::Ref<LevelingSystem>& instance(throng::World& world) { return world.singleton<LevelingSystem>(); }

    static void describe(throng::Table<LevelingSystem>& t) {
        t.setting("CurrentLevelText", &LevelingSystem::CurrentLevelText).tooltip("Shows the saved CURRENTLEVEL");
        t.setting("nextLevelText", &LevelingSystem::nextLevelText).tooltip("Shows the saved NEXTLEVEL");
        t.operation("OneTimeInitializier", &LevelingSystem::OneTimeInitializier);
        t.operation("UpdateSavedKeys", &LevelingSystem::UpdateSavedKeys);
    }

    // The first-run values of every key but `start`.
    void OneTimeInitializier();
    // One level won: the level numbers, the colour and the scene to load next.
    void UpdateSavedKeys();

    // "Level" and the saved CURRENTLEVEL, as the analytics reports name it.
    static std::string levelLabel(throng::World& w);
    // The saved SCENEX, once it is in 1..totalLevels (see above).
    static int sceneToLoad(throng::World& w, int totalLevels);
    // Adds `amount` to a saved counter, stopping at the 32-bit limits.
    static void addToSaved(throng::World& w, const char* key, int amount);

protected:
    void onCreate() override;
    void onStart() override;
    void onFrame() override;
};
