// The heads-up display's feedback: the warning image filling over its time,
// the moves count and its grace time before the loss, and the pop-ups of the
// game's own core scene (their templates, their lives and where the praise
// words stand).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/CoreLoopUi.h"
#include "flow/DangerEffect.h"
#include "flow/FlowGame.h"
#include "flow/GameplayUiFeedback.h"
#include "flow/MovesUiManager.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "run/PlayerMovement.h"

namespace throng::test {
namespace {

// Members initialise in declaration order, so the world must stay first, then the objects, then
// the components placed on them. The warning's text sits on an object of its own, so hiding the
// image and hiding the text are two separate effects to check.
struct Warning {
    World w;
    Object& text = w.createObject("OutOfMoves");
    Object& holder = w.createObject("Warning");
    UiImage& image = holder.addComponent<UiImage>();
    DangerEffect& effect = holder.addComponent<DangerEffect>();

    // The fixture hides the text itself, so a test that later sees it active has seen the effect
    // switch it on.
    Warning() {
        text.setActive(false);
        effect.textOutOFMoves = &text;
        w.runFrame(kFrameDt);  // the effect finds its image
    }
};

// At 60 frames a second the expected fill is the elapsed time over the duration, capped at 1: 30
// frames are 0.5 s, which is 0.5 of 1 s but 0.25 of 2 s, and 90 frames of a 1 s warning stay at 1.
TEST(DangerEffect, TheImageIsHiddenUntilStartedAndFillsOverTheDurationItIsGiven) {
    const struct {
        float duration;
        int frames;
        float fill;
    } cases[] = {
        {1.0f, 0, 0.0f},  {1.0f, 30, 0.5f},  {1.0f, 60, 1.0f}, {1.0f, 90, 1.0f},
        {0.5f, 15, 0.5f}, {2.0f, 30, 0.25f}, {0.0f, 1, 1.0f},  // no time: full at the next frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("duration " + std::to_string(c.duration) + ", frames " + std::to_string(c.frames));
        Warning g;
        EXPECT_FALSE(g.image.enabled()) << "not drawn before it starts";
        // A leftover fill that the start must clear; the row with 0 frames would read 0.8 if it
        // did not.
        g.image.setFillAmount(0.8f);
        g.effect.startingTheEffect(c.duration);
        EXPECT_TRUE(g.image.enabled());
        EXPECT_TRUE(g.text.activeSelf());
        stepFrames(g.w, c.frames);
        EXPECT_NEAR(g.image.fillAmount(), c.fill, 1e-4);
    }
}

TEST(DangerEffect, AStartWhileRunningKeepsTheFirstAndAStopHidesButKeepsTheFill) {
    Warning g;
    g.effect.startingTheEffect(1.0f);
    stepFrames(g.w, 30);
    // Had this shorter time replaced the first, the 12 frames below (0.2 s) would fill the image
    // completely. Instead 30 + 12 frames give 42/60 = 0.7.
    g.effect.startingTheEffect(0.1f);
    EXPECT_NEAR(g.image.fillAmount(), 0.5f, 1e-4) << "the fill is not reset";
    stepFrames(g.w, 12);
    EXPECT_NEAR(g.image.fillAmount(), 0.7f, 1e-4) << "still filling over the first duration";

    g.effect.stopTheEffect();
    EXPECT_FALSE(g.image.enabled());
    EXPECT_FALSE(g.text.activeSelf());
    stepFrames(g.w, 12);
    EXPECT_NEAR(g.image.fillAmount(), 0.7f, 1e-4) << "stopped: the fill stays where it was";

    // A stop with nothing running leaves the text alone.
    g.text.setActive(true);
    // The effect was already stopped above, so the text switched on by hand here must survive. A
    // stop that hid it regardless would also hide a text that something else is showing.
    g.effect.stopTheEffect();
    EXPECT_TRUE(g.text.activeSelf());

    g.effect.startingTheEffect(1.0f);
    EXPECT_FLOAT_EQ(g.image.fillAmount(), 0.0f) << "the next start fills from nothing";
    // The elapsed time starts over together with the fill: 6 of 60 frames give 0.1, where carrying
    // on from the stopped run would give 0.8.
    stepFrames(g.w, 6);
    EXPECT_NEAR(g.image.fillAmount(), 0.1f, 1e-4);
}

// A display with the screens, the warning and the moves count.
struct Moves : Warning {
    // The base's constructor, with its one frame, has finished before these are created, so the
    // screens and the moves count meet their first frame only when a test steps the world.
    Object& root = w.createObject("Root");
    CoreLoopUi& screens = root.addComponent<CoreLoopUi>();
    MovesUiManager& moves = root.addComponent<MovesUiManager>();

    // Counts the reports of a finished game. checkIfLost() stays true after the first loss, so
    // only this number can show a loss that was handled twice.
    int gameFinishedReports() { return static_cast<int>(callsOf(w, "analytics", "gameFinished").size()); }
};

// The wait is 2 s, or 120 frames. Both branches below step 119 frames in all (60 + 59 when the
// count is raised), so the same pair of checks then brackets frame 120 for every row.
TEST(MovesUiManager, RunningOutLosesAfterTheGraceTimeUnlessTheCountIsRaisedAgain) {
    const struct {
        const char* name;
        int startWith;
        int decreases;
        int raiseTo;    // at 1 s after the decreases; -99: not raised
        int left;       // the count afterwards
        // Only whether this is above 0 is read; the moment of the loss itself is fixed by the
        // frame counts in the loop.
        double lostAt;  // seconds after the decreases; 0: never
    } cases[] = {
        {"the last move", 1, 1, -99, 0, 2.0},
        {"moves left", 3, 1, -99, 2, 0},
        {"two of two", 2, 2, -99, 0, 2.0},
        {"none left to use", 0, 1, -99, 0, 2.0},
        {"a count below 0 stays", -3, 1, -99, -3, 2.0},
        {"raised within the grace time", 1, 1, 4, 4, 0},
        {"raised to 0 does not save it", 1, 1, 0, 0, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Moves g;
        g.moves.increaseTheMovesCount(c.startWith);
        for (int i = 0; i < c.decreases; ++i) g.moves.decreaseTheMoves();
        if (c.raiseTo != -99) {
            stepFrames(g.w, 60);
            // The raise comes halfway through the wait and must leave a move to use: 4 prevents
            // the loss, while 0 lets it come at the original 2 s.
            g.moves.increaseTheMovesCount(c.raiseTo);
            stepFrames(g.w, 59);
        } else {
            stepFrames(g.w, 119);
        }
        EXPECT_FALSE(g.screens.checkIfLost()) << "not before the grace time is up";
        g.w.runFrame(kFrameDt);
        EXPECT_EQ(g.screens.checkIfLost(), c.lostAt > 0);
        // A decrease takes 3 to 2 and 1 to 0 but never goes further down: 0 stays 0 and -3 stays
        // -3, though both still start the wait.
        EXPECT_EQ(g.moves.returnTheAvailableMoves(), c.left);
    }
}

// No count is set first, and the first decrease already starts a wait. The waits overlap: the
// first runs from frame 0 to 120, the second from 60 to 180, so the second move neither cancels
// nor prolongs the first.
TEST(MovesUiManager, EachMoveAtNoneWaitsAgainButTheLossIsReportedOnce) {
    Moves g;
    g.moves.decreaseTheMoves();
    stepFrames(g.w, 60);
    g.moves.decreaseTheMoves();
    stepFrames(g.w, 60);
    EXPECT_TRUE(g.screens.checkIfLost()) << "the first wait ends at 2 s";
    stepFrames(g.w, 60);
    EXPECT_TRUE(g.screens.checkIfLost());
    stepFrames(g.w, 120);
    EXPECT_EQ(g.gameFinishedReports(), 1) << "the second wait's loss is a repeat the screens ignore";
}

// 180 frames are 3 s, well past the 2 s grace time. A count of 0 is therefore not enough to lose;
// the wait begins with a decrease.
TEST(MovesUiManager, SettingTheCountStopsTheWarningWithoutStartingTheWait) {
    Moves g;
    g.effect.startingTheEffect(1.0f);
    g.moves.increaseTheMovesCount(0);
    EXPECT_EQ(g.moves.returnTheAvailableMoves(), 0);
    EXPECT_FALSE(g.image.enabled());
    EXPECT_FALSE(g.text.activeSelf());
    stepFrames(g.w, 180);
    EXPECT_FALSE(g.screens.checkIfLost());
}

// The templates and the copies made from them are both children of this object, which is why
// copies() has to tell them apart by more than their name.
const char* const kHolder = "Root/Canvas/Hud/Feedback";

// The game's own core scene with level 1 playing under it.
struct Display : FlowGame {
    // Gives level 1 up to 120 frames to bring in its player and stops as soon as there is one. It
    // throws because a fatal gtest assertion cannot be used in a constructor, and the tests would
    // otherwise go on without a level.
    Display() : FlowGame(THRONG_TEST_ASSETS) {
        startUp();
        for (int i = 0; i < 120 && !PlayerMovement::instance(world); ++i) world.runFrame(kFrameDt);
        if (!PlayerMovement::instance(world)) throw std::runtime_error("level 1 did not start");
    }
    // The instance is dereferenced unchecked, so this may only be called while the core scene's
    // display is loaded.
    GameplayUiFeedback& feedback() { return *GameplayUiFeedback::instance(world); }
    // The shown copies under the holder named `name` (not the template).
    std::vector<Object*> copies(const std::string& name) {
        std::vector<Object*> out;
        for (Object* o : at(kHolder).children())
            if (o->name() == name && !o->isTemplate() && !o->isDestroyed()) out.push_back(o);
        return out;
    }
};

TEST(GameplayUiFeedback, TheCoreSceneDisplayHoldsTheThreeWithTheirTemplatesHidden) {
    Display g;
    EXPECT_EQ(GameplayUiFeedback::instance(g.world)->object().name(), "Feedback");
    ASSERT_TRUE(DangerEffect::instance(g.world));
    ASSERT_TRUE(MovesUiManager::instance(g.world));
    EXPECT_FALSE(DangerEffect::instance(g.world)->object().getComponent<UiImage>()->enabled());
    for (const char* name : {"ZoneClear", "Danger", "Praise1", "Praise2", "Praise3"}) {
        const Object& t = g.at(std::string(kHolder) + "/" + name);
        EXPECT_TRUE(t.isTemplate()) << name;
        EXPECT_FALSE(t.activeInHierarchy()) << name;
    }
    // The text's own switch is off here, while the check after the win looks at the whole
    // hierarchy: it passes only if every parent is active too, so that the text can really be
    // seen.
    EXPECT_FALSE(g.at(std::string(kHolder) + "/WinText").activeSelf());
    EXPECT_FALSE(g.at("Root/Canvas/Hud/OutOfMoves").activeSelf());
    EXPECT_EQ(g.feedback().complimentTexts.size(), 3u);

    g.feedback().onGameWin();
    EXPECT_TRUE(g.at(std::string(kHolder) + "/WinText").activeInHierarchy());
}

TEST(GameplayUiFeedback, APopUpShrinksFromOneSecondToOnePointFourAndGoesAtTwo) {
    const struct {
        const char* name;
        void (*show)(GameplayUiFeedback&);
        // Empty for praise, since any of the three praise templates may be the one copied; the
        // test then only asks for exactly one copy.
        const char* copy;
        bool shrinks;
    } cases[] = {
        {"zone cleared", [](GameplayUiFeedback& f) { f.showClearZoneTXT(); }, "ZoneClear", true},
        {"praise", [](GameplayUiFeedback& f) { f.showComplimentText(Vec3(0, 0, 20)); }, "", true},
        {"danger flash", [](GameplayUiFeedback& f) { f.showDangerEffect(); }, "Danger", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Display g;
        c.show(g.feedback());
        std::vector<Object*> shown;
        for (const char* name : {"ZoneClear", "Danger", "Praise1", "Praise2", "Praise3"})
            for (Object* o : g.copies(name)) shown.push_back(o);
        ASSERT_EQ(shown.size(), 1u);
        if (*c.copy) {
            EXPECT_EQ(shown[0]->name(), c.copy);
        }
        // A Ref turns empty when its object is destroyed, so the checks at 2 s can ask whether the
        // copy is gone. The raw pointer in the list would dangle by then.
        const Ref<Object> popUp(shown[0]);
        EXPECT_TRUE(popUp->activeInHierarchy());
        // Takes an absolute frame number and steps only the difference, so frames must be asked
        // for in rising order, and asking for frame 72 twice moves the world once. A copy already
        // gone reads as -1, which fails the check for a scale above 0.
        const auto scaleAt = [&](int frame) {
            stepFrames(g.world, frame - static_cast<int>(g.world.frameCount()));
            return popUp ? popUp->localScale().x : -1.0f;
        };
        // Frames are counted from the moment the copy is shown, because starting the game has
        // already run some: from + 72 is 1.2 s, in the middle of the shrinking between 1 s and 1.4
        // s.
        const int from = static_cast<int>(g.world.frameCount());
        EXPECT_FLOAT_EQ(scaleAt(from + 60), 1.0f) << "whole for the first second";
        if (c.shrinks) {
            EXPECT_GT(scaleAt(from + 72), 0.0f);
            EXPECT_LT(scaleAt(from + 72), 1.0f);
            EXPECT_FLOAT_EQ(scaleAt(from + 84), 0.0f) << "gone to nothing at 1.4 s";
        }
        scaleAt(from + 119);
        EXPECT_TRUE(popUp) << "still there just before 2 s";
        scaleAt(from + 120);
        EXPECT_FALSE(popUp) << "gone at 2 s";
    }
}

TEST(GameplayUiFeedback, PraiseStandsOverTheHitPointAndReadsAPraiseWordWithAnExclamationMark) {
    Display g;
    // The first camera under an active root is taken, in the order of the scenes.
    const Camera* camera = nullptr;
    for (Scene* s : g.world.scenes())
        for (Object* root : s->roots)
            if (!camera && root->activeInHierarchy()) camera = root->getComponentInChildren<Camera>();
    ASSERT_NE(camera, nullptr);
    // The points are built from the camera's own position and axes, so the expected places hold
    // wherever the level puts it: 10 ahead is the centre, and a shift along its right leaves the
    // height at 0.5.
    const Vec3 eye = camera->object().position();
    const Vec3 ahead = camera->object().forward();
    const struct {
        const char* name;
        Vec3 point;
        float x, y;  // the viewport point; -1: only its side is checked; -2: pushed in to the screen's edge
    } cases[] = {
        {"straight ahead: the screen's centre", eye + ahead * 10.0f, 0.5f, 0.5f},
        {"to the right", eye + ahead * 10.0f + camera->object().right() * 2.0f, -1, 0.5f},
        {"far to the right: kept whole on the screen", eye + ahead * 10.0f + camera->object().right() * 40.0f, -2,
         0.5f},
    };
    const std::vector<std::string> words = g.feedback().complimentStrings;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g.feedback().showComplimentText(c.point);
        Object* shown = nullptr;
        for (const char* name : {"Praise1", "Praise2", "Praise3"})
            for (Object* o : g.copies(name)) shown = o;
        ASSERT_NE(shown, nullptr);
        const UiRect& rect = *shown->getComponent<UiRect>();
        // Equal anchors pin the text to a single point, so anchorMin alone tells where it stands.
        EXPECT_EQ(rect.anchorMin, rect.anchorMax);
        if (c.x >= 0) {
            EXPECT_NEAR(rect.anchorMin.x, c.x, 1e-4);
        } else if (c.x == -1) {
            EXPECT_GT(rect.anchorMin.x, 0.5f);
        } else {
            g.world.runFrame(1.0 / 60);  // lays the copy out
            const ScreenRect box = *rect.screenRect();
            const ScreenRect screen = *UiRect::screenRectOf(*shown->parent());
            EXPECT_NEAR(box.max().x, screen.max().x, 0.5f) << "its right edge on the screen's";
            // Together with the check on the right edge this shows that the whole width fits, not
            // just that the text was pushed left.
            EXPECT_GE(box.min.x, screen.min.x);
        }
        EXPECT_NEAR(rect.anchorMin.y, c.y, 1e-4);
        const std::string text = shown->getComponent<UiText>()->text;
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '!');
        // The last character is cut off before the lookup, so the entries of complimentStrings
        // must not carry the exclamation mark themselves.
        EXPECT_NE(std::find(words.begin(), words.end(), text.substr(0, text.size() - 1)), words.end()) << text;
        // All rows share one display and a copy would live for 2 s, so it is removed at once;
        // otherwise the next row could pick up this one.
        g.world.destroyImmediate(*shown);
    }
}

// Each row empties one list and leaves the other filled, so either one being empty must be enough
// to show nothing. The number of children includes the templates, so an unchanged number means no
// copy was added.
TEST(GameplayUiFeedback, PraiseWithNothingToPickFromShowsNothing) {
    const struct {
        const char* name;
        bool noTexts, noStrings;
    } cases[] = {{"no templates", true, false}, {"no words", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Display g;
        if (c.noTexts) g.feedback().complimentTexts.clear();
        if (c.noStrings) g.feedback().complimentStrings.clear();
        const std::size_t before = g.at(kHolder).children().size();
        g.feedback().showComplimentText(Vec3(0, 0, 20));
        EXPECT_EQ(g.at(kHolder).children().size(), before);
    }
}

}  // namespace
}  // namespace throng::test
