// The game's flow through its scenes: first start and later starts, a level
// won or lost, the panels' buttons, and the ways a second persistent root can
// appear.

#include <gtest/gtest.h>

#include "flow/AudioManager.h"
#include "flow/CoreLoopUi.h"
#include "flow/DiamondRewardSystem.h"
#include "flow/FlowGame.h"
#include "flow/LevelLoader.h"
#include "level_objects/DiamondsInLevelManager.h"
#include "platform/ui/Widgets.h"
#include "support/CapturedLog.h"
#include "support/ThrongCommand.h"

namespace throng::test {
namespace {

using Writes = std::vector<std::pair<std::string, int>>;

// The scene and the level number are saved apart: SCENEX picks the scene, while CURRENTLEVEL gives
// the report's label and the text. That is why level 7 can play in the scene whose root is
// "Level2".
struct StartUpCase {
    const char* name;
    Writes saved;         // the store before the app starts
    Writes written;       // what start-up writes, in order
    const char* level;    // the level scene's root once loaded
    const char* label;    // the game-started report
    const char* current;  // the level texts
    const char* next;
};
void PrintTo(const StartUpCase& c, std::ostream* os) { *os << c.name; }

class StartUp : public ::testing::TestWithParam<StartUpCase> {};

TEST_P(StartUp, WritesFirstRunValuesOnlyOnceAndLoadsTheSavedScene) {
    const StartUpCase& c = GetParam();
    FlowGame g;
    for (const auto& [key, value] : c.saved) g.store().setInt(key, value);
    // Seeding the store is recorded as writes too, so the records are cleared before the start-up
    // whose writes are compared.
    g.world.calls().clear();
    g.startUp();
    // No frame has run yet, so the first-run values are written during the load of the core scene
    // itself. The comparison is by order as well as by content.
    EXPECT_EQ(storeWrites(g.world), c.written);
    EXPECT_TRUE(g.at("Common/Loading").activeSelf());
    // Three frames, half of the loader's wait, so the loading screen is up and no level root
    // exists yet.
    g.runFor(0.05);
    EXPECT_EQ(rootsNamed(g.world, c.level), 0) << "the level waits 0.1 s";

    g.runFor(0.5);
    EXPECT_EQ(rootsNamed(g.world, c.level), 1);
    EXPECT_FALSE(g.at("Common/Loading").activeSelf());
    const auto started = callsOf(g.world, "analytics", "gameStarted");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].args, Json::array({c.label}));
    EXPECT_EQ(g.component<UiText>("Common/Hud/Current").text, c.current);
    EXPECT_EQ(g.component<UiText>("Common/Hud/Next").text, c.next);
    EXPECT_EQ(storeWrites(g.world), c.written) << "nothing more is written while the level starts";
}

// The fresh install writes all nine keys in this order. The later start has no DIAMONDS, COLOR or
// other setting saved and still writes nothing, so those missing keys do not count as a first run.
INSTANTIATE_TEST_SUITE_P(Flow, StartUp,
                         ::testing::Values(StartUpCase{"FreshInstall",
                                                       {},
                                                       {{"start", 1},
                                                        {"CURRENTLEVEL", 1},
                                                        {"NEXTLEVEL", 2},
                                                        {"DIAMONDS", 0},
                                                        {"COLOR", 0},
                                                        {"SOUND", 1},
                                                        {"VIBRATION", 1},
                                                        {"BEST", 0},
                                                        {"SCENEX", 1}},
                                                       "Level1",
                                                       "Level1",
                                                       "1",
                                                       "2"},
                                           StartUpCase{
                                               "LaterStart",
                                               {{"start", 1}, {"CURRENTLEVEL", 7}, {"NEXTLEVEL", 8}, {"SCENEX", 2}},
                                               {},
                                               "Level2",
                                               "Level7",
                                               "7",
                                               "8"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A settings file cut off by an older build's first run, or edited by hand:
// each level key that is missing or out of range plays from its first-run
// value, with a warning naming the file and the key; the rest stays.
struct RepairCase {
    // Written and warned are both compared in order. Where no key is mended twice they name the
    // same keys, one warning for each write.
    const char* name;
    Writes saved;
    Writes written;                   // by start-up and the level's load, in order
    std::vector<const char*> warned;  // the keys warned about
    const char* level;
    const char* label;
    const char* current;
    const char* next;
};
void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.name; }

class RepairedStart : public ::testing::TestWithParam<RepairCase> {};

TEST_P(RepairedStart, AMissingOrOutOfRangeLevelKeyPlaysFromItsFirstRunValueAndKeepsTheRest) {
    const RepairCase& c = GetParam();
    TempDir dir;
    const auto file = dir / "settings.json";
    FlowGame g;
    // The store is opened on a real file here, since the warnings must name its path and the
    // mended values are read back from disk at the end.
    g.store().open(file);
    for (const auto& [key, value] : c.saved) g.store().setInt(key, value);
    // A key that needs no mending, saved beside the damaged ones to show that a repair does not
    // reset the whole store.
    g.store().setInt("DIAMONDS", 393);
    // Puts the damaged settings in the file before the start. The records are cleared and the log
    // capture begins only after this, so neither holds anything from the seeding.
    g.store().flush();
    g.world.calls().clear();
    CapturedLog log;
    g.startUp();
    g.runFor(0.5);

    EXPECT_EQ(rootsNamed(g.world, c.level), 1);
    EXPECT_FALSE(g.at("Common/Loading").activeSelf());
    const auto started = callsOf(g.world, "analytics", "gameStarted");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].args, Json::array({c.label}));
    EXPECT_EQ(g.component<UiText>("Common/Hud/Current").text, c.current);
    EXPECT_EQ(g.component<UiText>("Common/Hud/Next").text, c.next);
    EXPECT_EQ(storeWrites(g.world), c.written);
    EXPECT_EQ(g.store().getInt("DIAMONDS"), 393) << "the other keys are kept";
    const auto warnings = log.warnings();
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(warnings.size(), c.warned.size()) << ::testing::PrintToString(warnings);
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        EXPECT_NE(warnings[i].find(c.warned[i]), std::string::npos) << warnings[i];
        EXPECT_NE(warnings[i].find(file.string()), std::string::npos) << warnings[i];
    }
    // Saved mended, so the next start finds nothing to mend.
    const Json onDisk = readJson(file);
    // Only the mended keys are looked up. The 30 frames run above give the store its end-of-frame
    // write, so no flush is needed here.
    for (const auto& [key, value] : c.written) EXPECT_EQ(onDisk[key], value) << key;
}

// The fixture has level scenes 1 and 2, so a SCENEX of 3, -1 or 0 (the core scene) goes back to 1
// while level 7 stays. A single bad level number is worked out from its neighbour: 37 gives a next
// level of 38, and a next level of 38 gives 37. Only when both are bad, as with 0 and -4, do they
// fall back to 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Flow, RepairedStart,
    ::testing::Values(RepairCase{"OnlyStartSaved",
                                 {{"start", 1}},
                                 {{"CURRENTLEVEL", 1}, {"NEXTLEVEL", 2}, {"SCENEX", 1}},
                                 {"CURRENTLEVEL", "NEXTLEVEL", "SCENEX"},
                                 "Level1",
                                 "Level1",
                                 "1",
                                 "2"},
                      RepairCase{"SceneAboveTheLast",
                                 {{"start", 1}, {"CURRENTLEVEL", 7}, {"NEXTLEVEL", 8}, {"SCENEX", 3}},
                                 {{"SCENEX", 1}},
                                 {"SCENEX"},
                                 "Level1",
                                 "Level7",
                                 "7",
                                 "8"},
                      RepairCase{"SceneBelowTheFirst",
                                 {{"start", 1}, {"CURRENTLEVEL", 7}, {"NEXTLEVEL", 8}, {"SCENEX", -1}},
                                 {{"SCENEX", 1}},
                                 {"SCENEX"},
                                 "Level1",
                                 "Level7",
                                 "7",
                                 "8"},
                      RepairCase{"SceneOfTheCore",
                                 {{"start", 1}, {"CURRENTLEVEL", 7}, {"NEXTLEVEL", 8}, {"SCENEX", 0}},
                                 {{"SCENEX", 1}},
                                 {"SCENEX"},
                                 "Level1",
                                 "Level7",
                                 "7",
                                 "8"},
                      RepairCase{"LevelNumbersBelowTheFirst",
                                 {{"start", 1}, {"CURRENTLEVEL", 0}, {"NEXTLEVEL", -4}, {"SCENEX", 2}},
                                 {{"CURRENTLEVEL", 1}, {"NEXTLEVEL", 2}},
                                 {"CURRENTLEVEL", "NEXTLEVEL"},
                                 "Level2",
                                 "Level1",
                                 "1",
                                 "2"},
                      // One level number lost: mended from the other, which still holds.
                      RepairCase{"NextLevelLost",
                                 {{"start", 1}, {"CURRENTLEVEL", 37}, {"SCENEX", 2}},
                                 {{"NEXTLEVEL", 38}},
                                 {"NEXTLEVEL"},
                                 "Level2",
                                 "Level37",
                                 "37",
                                 "38"},
                      // The first-run flag lost (dropped as a bad value, say) while the
                      // progress holds: the flag is mended, not taken for a first run.
                      RepairCase{"StartLost",
                                 {{"CURRENTLEVEL", 7}, {"NEXTLEVEL", 8}, {"SCENEX", 2}},
                                 {{"start", 1}},
                                 {"start"},
                                 "Level2",
                                 "Level7",
                                 "7",
                                 "8"},
                      RepairCase{"CurrentLevelBelowTheFirst",
                                 {{"start", 1}, {"CURRENTLEVEL", -3}, {"NEXTLEVEL", 38}, {"SCENEX", 2}},
                                 {{"CURRENTLEVEL", 37}},
                                 {"CURRENTLEVEL"},
                                 "Level2",
                                 "Level37",
                                 "37",
                                 "38"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Flow, AFirstRunSavesItsNineKeysInOneWrite) {
    TempDir dir;
    const auto file = dir / "settings.json";
    FlowGame g;
    g.store().open(file);
    g.startUp();
    // Start-up has already set all nine keys in memory, but without a frame there is no file. This
    // is what lets them go out together instead of one by one.
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing reaches the file before the frame ends";
    g.world.runFrame(kFrameDt);
    const Json saved = readJson(file);
    // The whole object is compared, so a tenth key in the file would fail this as surely as a
    // missing one.
    EXPECT_EQ(saved, (Json{{"BEST", 0},
                           {"COLOR", 0},
                           {"CURRENTLEVEL", 1},
                           {"DIAMONDS", 0},
                           {"NEXTLEVEL", 2},
                           {"SCENEX", 1},
                           {"SOUND", 1},
                           {"VIBRATION", 1},
                           {"start", 1}}));
}

// The press of a panel's button, in a frame of its own; returns its time.
double press(FlowGame& g, const std::string& button) {
    // Stays at -1 if the click never runs, which no real press time can be.
    double t = -1;
    // The click is set for the coming frame and run inside it, as a player's press would be,
    // rather than between frames. The time is taken in that same frame, so waits can be measured
    // from it.
    atFrame(g.world, g.world.frameCount() + 1, [&] {
        t = g.world.time();
        g.component<UiButton>(button).click();
    });
    g.world.runFrame(kFrameDt);
    return t;
}

TEST(Flow, AWinReportedAgainAndAgainShowsOnePanelAdvancesOnceAndGoesOnToTheNextLevel) {
    FlowGame g;
    g.startUp();
    g.runFor(0.5);
    ASSERT_EQ(rootsNamed(g.world, "Level1"), 1);
    g.world.calls().clear();

    // This reference is good only until the reload, which brings a new root. The checks after the
    // press look the component up again.
    CoreLoopUi& screens = g.component<CoreLoopUi>("Common");
    screens.onWinningGame();
    g.runFor(1.0);
    screens.onWinningGame();  // the podium after the crowd, within the wait
    EXPECT_FALSE(g.at("Common/Win").activeSelf());
    // The panel is hidden at 1.0 s and up by 2.5 s after the first report, with a second report in
    // between.
    g.runFor(1.5);
    screens.onWinningGame();  // and once more after the panel is up

    EXPECT_TRUE(g.at("Common/Win").activeSelf());
    EXPECT_FALSE(g.at("Common/Hud").activeSelf());
    // Three reports, one step forward: level 1 to 2, next level 2 to 3, color 0 to 1 and scene 1
    // to 2. A report that was not ignored would add four more writes.
    EXPECT_EQ(storeWrites(g.world), (Writes{{"CURRENTLEVEL", 2}, {"NEXTLEVEL", 3}, {"COLOR", 1}, {"SCENEX", 2}}));
    const auto finished = callsOf(g.world, "analytics", "gameFinished");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].args, Json::array({true, 0, "Level2"})) << "level 1 won reports the label of level 2";
    EXPECT_EQ(callsOf(g.world, "haptics", "soft").size(), 1u);
    // No diamond was picked up in this level, so the reward is zero and is still shown.
    EXPECT_EQ(g.component<UiText>("Common/Win/Reward/Collected").text, "+0");

    press(g, "Common/Win/Next");
    // Half a second is enough for both waits in a row: 0.1 s from the button to the reload when no
    // diamonds fly, then 0.1 s from the core scene to the level.
    g.runFor(0.5);
    EXPECT_EQ(rootsNamed(g.world, "Level2"), 1);
    EXPECT_EQ(rootsNamed(g.world, "Common"), 1);
    EXPECT_FALSE(g.component<CoreLoopUi>("Common").checkIfWon()) << "a fresh root";
    EXPECT_EQ(callsOf(g.world, "analytics", "gameStarted").back().args, Json::array({"Level2"}));
    EXPECT_EQ(g.component<UiText>("Common/Hud/Current").text, "2");
}

TEST(Flow, ALossReportsTheLevelPlayedAndItsRestartPlaysItAgain) {
    FlowGame g;
    g.startUp();
    g.runFor(0.5);
    g.world.calls().clear();

    CoreLoopUi& screens = g.component<CoreLoopUi>("Common");
    // The second report comes straight after the first and must not lead to a second finished
    // report.
    screens.onLoosingGame();
    screens.onLoosingGame();
    // Checked at 0.9 s and again at 1.1 s, which pins the death panel's wait to about one second,
    // shorter than the win panel's.
    g.runFor(0.9);
    EXPECT_FALSE(g.at("Common/Death").activeSelf());
    g.runFor(0.2);
    EXPECT_TRUE(g.at("Common/Death").activeSelf());
    EXPECT_FALSE(g.at("Common/Hud").activeSelf());
    EXPECT_FALSE(g.at("Common/Win").activeSelf());
    const auto finished = callsOf(g.world, "analytics", "gameFinished");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].args, Json::array({false, 0, "Level1"}));
    // A loss saves nothing, so SCENEX still names the level just played. The restart needs no
    // special path: it loads the core scene again, and that loads the saved level.
    EXPECT_TRUE(storeWrites(g.world).empty());

    press(g, "Common/Death/Retry");
    g.runFor(0.5);
    EXPECT_EQ(rootsNamed(g.world, "Level1"), 1);
    EXPECT_EQ(callsOf(g.world, "analytics", "gameStarted").back().args, Json::array({"Level1"}));
}

// The collected and flying numbers differ only for the death button, where 3 diamonds are earned
// and none is paid.
struct ButtonCase {
    const char* name;
    const char* button;
    int collected;  // diamonds of the level; the multiplier stays 1
    int flying;     // copies of the flying diamond right after the press
    double reloadAfter;
};
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class PanelButton : public ::testing::TestWithParam<ButtonCase> {};

// Both panels are up (a loss reported after the win), so each button is
// pressed with the reward computed.
TEST_P(PanelButton, PaysOutOnlyFromTheWinPanelAndReloadsWhenTheDiamondsHaveLanded) {
    const ButtonCase& c = GetParam();
    FlowGame g;
    g.startUp();
    g.runFor(0.5);
    // Picked up before the win is reported, so that they are part of the reward worked out for the
    // panel.
    for (int i = 0; i < c.collected; ++i) DiamondsInLevelManager::instance(g.world)->increaseTheDiamondCount();
    CoreLoopUi& screens = g.component<CoreLoopUi>("Common");
    screens.onWinningGame();
    // Time for the win panel to come up. The loss is then reported on top of it, and 1.1 s more
    // brings up the death panel.
    g.runFor(2.1);
    screens.onLoosingGame();
    g.runFor(1.1);
    ASSERT_TRUE(g.at("Common/Death").activeSelf());
    // Makes sure there is a reward to pay before the press. Without this the death button's case
    // could pass merely because the reward was zero.
    ASSERT_EQ(DiamondRewardSystem::instance(g.world)->returnTheDiamonds(), c.collected);
    // The win and the loss have left records of their own. From here on the loads and taps counted
    // belong to the press.
    g.world.calls().clear();

    const double pressedAt = press(g, c.button);
    int copies = 0;
    // The template sits among the same children under the same name, so it is left out by its
    // flag. The count is taken in the frame of the press, before the copies have landed.
    for (const Object* o : g.at("Common/Win").children()) copies += o->name() == "FlyingDiamond" && !o->isTemplate();
    EXPECT_EQ(copies, c.flying);

    // Covers the longest case: 2.0 s to the reload, then the core scene's 0.1 s wait and the
    // level's own load.
    g.runFor(3.0);
    const auto loads = callsOf(g.world, "scene", "loadScene");
    ASSERT_EQ(loads.size(), 1u);
    // The reload falls in the first frame at or after its time: for 2.0 s that is from 2.0 up to
    // about 2.017 s after the press. The small tolerance is for rounding in the summed frame
    // times.
    EXPECT_GE(loads[0].t - pressedAt, c.reloadAfter - 1e-6);
    EXPECT_LT(loads[0].t - pressedAt, c.reloadAfter + kFrameDt);
    // The first run saved 0 diamonds, so the total equals the number that landed. For the death
    // button it stays 0 although 3 were earned.
    EXPECT_EQ(g.store().getInt("DIAMONDS"), c.flying) << "every flying diamond landed before the reload";
    EXPECT_EQ(callsOf(g.world, "haptics", "light").size(), static_cast<std::size_t>(c.flying));
    // True of the death button as well: the win reported first has already moved SCENEX to 2, and
    // both buttons reload into the saved scene.
    EXPECT_EQ(rootsNamed(g.world, "Level2"), 1);
}

// The three cases separate the two reasons for the wait. The win button takes 0.1 s with nothing
// to fly and 2.0 s with 3 diamonds, while the death button takes 0.1 s even with a reward waiting.
INSTANTIATE_TEST_SUITE_P(Flow, PanelButton,
                         ::testing::Values(ButtonCase{"WinWithoutReward", "Common/Win/Next", 0, 0, 0.1},
                                           ButtonCase{"WinWithReward", "Common/Win/Next", 3, 3, 2.0},
                                           ButtonCase{"DeathWithReward", "Common/Death/Retry", 3, 0, 0.1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Presses one key in the next frame.
class KeyOnce final : public InputSource {
public:
    std::string key;
    void poll(double, InputEvents& out) override {
        // The exchange empties the key as it hands it over, so one assignment gives one press
        // however many frames follow. Setting the key again would press it again.
        if (!key.empty()) out.keys.push_back(std::exchange(key, {}));
    }
};

// The debug key reloads the core scene while the persistent root lives: the
// reloaded scene's root and audio manager are duplicates and remove
// themselves, and the loader loads nothing more.
TEST(Flow, DuplicatesOfTheRootAndTheAudioManagerRemoveThemselves) {
    FlowGame g;
    KeyOnce keys;
    g.world.setInputSource(&keys);
    g.startUp();
    g.runFor(0.5);
    // Kept as plain pointers so that the checks after the reload can tell the same object from a
    // new one of the same name.
    Object* root = g.world.find("Common");
    Object* audio = g.world.find("Audio");
    ASSERT_EQ(rootsNamed(g.world, "Audio"), 1) << "the level's own manager is gone";
    g.world.calls().clear();

    keys.key = "N";
    g.runFor(1.0);
    // Shows that the key did its work. Otherwise the checks for a single root would pass with no
    // reload at all.
    EXPECT_EQ(g.store().getInt("SCENEX"), 2) << "the key wins the level";
    EXPECT_EQ(rootsNamed(g.world, "Common"), 1);
    EXPECT_EQ(rootsNamed(g.world, "Audio"), 1);
    EXPECT_EQ(g.world.find("Common"), root);
    // The instance must still be the survivor's component. A duplicate that registered itself
    // before going, or cleared the entry as it went, would fail here.
    EXPECT_EQ(LevelLoader::instance(g.world).get(), root->getComponent<LevelLoader>());
    EXPECT_EQ(AudioManager::instance(g.world).get(), audio->getComponent<AudioManager>());
    // One load is the reload by the key. The empty list below it shows that the duplicate's loader
    // did not start a level on its way out.
    EXPECT_EQ(callsOf(g.world, "scene", "loadScene").size(), 1u);
    EXPECT_TRUE(callsOf(g.world, "scene", "loadSceneAsync").empty());
}

// Two games in one process (the editor beside its play mode): neither's
// persistent root or audio manager takes the other's for a duplicate.
TEST(Flow, TwoWorldsEachKeepTheirOwnRootAndAudioManager) {
    FlowGame first, second;
    // Both games start before either runs a frame, so their roots and managers are alive side by
    // side. Run one after the other to the end, they would test less.
    first.startUp();
    second.startUp();
    first.runFor(0.5);
    second.runFor(0.5);
    for (FlowGame* g : {&first, &second}) {
        SCOPED_TRACE(g == &first ? "first" : "second");
        ASSERT_EQ(rootsNamed(g->world, "Common"), 1);
        ASSERT_EQ(rootsNamed(g->world, "Audio"), 1);
        // The instance is looked up by world, and each world must give back the component of its
        // own root, not merely some loader.
        EXPECT_EQ(LevelLoader::instance(g->world).get(), &g->component<LevelLoader>("Common"));
        EXPECT_EQ(AudioManager::instance(g->world).get(), &g->component<AudioManager>("Audio"));
        EXPECT_EQ(callsOf(g->world, "analytics", "gameStarted").size(), 1u) << "each loads its own level";
    }
}

TEST(Flow, InDebugTheLoaderLoadsItsOwnIndexWhateverIsSaved) {
    FlowGame g;
    g.store().setInt("start", 1);
    // The saved scene is 1 and the loader's own index below is 2, so the scene that loads tells
    // which of them was used.
    g.store().setInt("SCENEX", 1);
    Object& root = g.world.createObject("Root");
    // Held inactive until the debug flag, the index and the screens are in place, since the loader
    // acts on them once it becomes active.
    root.setActive(false);
    auto& loader = root.addComponent<LevelLoader>();
    loader.isDebug = true;
    loader.levelIndex = 2;
    root.addComponent<CoreLoopUi>();  // so the level takes it for the core scene's
    root.setActive(true);
    g.runFor(0.5);
    EXPECT_EQ(rootsNamed(g.world, "Level2"), 1);
    const auto loads = callsOf(g.world, "scene", "loadSceneAsync");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].args, Json::array({2}));
}

TEST(Flow, ALevelSceneStartedOnItsOwnGoesThroughTheCoreSceneToTheSavedLevel) {
    FlowGame g;
    // No core scene is loaded at this point. The level finds no persistent root and sends the game
    // to the core scene, whose loader then takes the saved level, 1 on a first run, rather than
    // the 2 asked for.
    g.scenes.loader().loadBuildIndex(2);  // as `throng play 2` does, on a fresh install
    g.runFor(0.5);
    EXPECT_EQ(rootsNamed(g.world, "Level2"), 0);
    EXPECT_EQ(rootsNamed(g.world, "Level1"), 1) << "SCENEX of a first run";
    EXPECT_EQ(rootsNamed(g.world, "Common"), 1);
    // The only such load is the one to the core scene. A second would mean that Level1, too, had
    // failed to find the root and gone round again.
    EXPECT_EQ(callsOf(g.world, "scene", "loadScene").size(), 1u) << "the level loaded next stays";
    EXPECT_EQ(callsOf(g.world, "analytics", "gameStarted").size(), 1u);
}

TEST(Flow, TheFirstAudioManagerPlaysTheLevelsSoundsAfterTheirDelay) {
    FlowGame g;
    g.startUp();
    g.runFor(1.0);
    const auto loads = callsOf(g.world, "scene", "loadSceneAsync");
    ASSERT_EQ(loads.size(), 1u);
    // The call is recorded when the load is asked for, but the scene comes in one frame later, and
    // the sound's delay counts from there.
    const double loadedAt = loads[0].t + kFrameDt;  // at the end of the next frame
    const auto sounds = callsOf(g.world, "audio", "playOneShot");
    // One sound only, although the level brought an audio manager of its own.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].target, "Audio/Fx") << "the survivor's player, not the level's copy";
    EXPECT_EQ(sounds[0].args, Json::array({"pop"}));
    // The sound plays in the first frame at or after 0.5 s from the load, so the window is one
    // frame wide. The 1.0 s run above leaves room for the 0.1 s wait, the load and this delay
    // together.
    EXPECT_GE(sounds[0].t, loadedAt + 0.5 - 1e-6);
    EXPECT_LT(sounds[0].t, loadedAt + 0.5 + kFrameDt);
}

}  // namespace
}  // namespace throng::test
