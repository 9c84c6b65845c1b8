#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/debug/Gizmos.h"
#include "platform/scene/Table.h"
#include "support/Frames.h"
#include "support/Recorder.h"

namespace throng::test {
namespace {

// A recorder that also logs the callbacks only some modes have.
class FullRecorder : public Recorder {
    THRONG_COMPONENT(FullRecorder)
public:
    FullRecorder(CallLog& log, std::string tag) : Recorder(log, tag), extra(&log), tag(std::move(tag)) {}
    CallLog* extra;
    std::string tag;

protected:
    void onPlayStart() override { extra->push_back(tag + ":playStart"); }
    void onReset() override { extra->push_back(tag + ":reset"); }
    void onDrawGizmos(Gizmos& /*g*/) override { extra->push_back(tag + ":gizmos"); }
};

// The same, marked to run while a scene is edited.
class EditorRecorder : public FullRecorder {
    THRONG_COMPONENT(EditorRecorder)
public:
    using FullRecorder::FullRecorder;
    static void describe(Table<EditorRecorder>& t) { t.runInEditor(); }
};

// A marked component with a setting and a state, made from its type alone
// (as an editor adds one), counting its resets.
class Tunable : public Component {
    THRONG_COMPONENT(Tunable)
public:
    int setting = 7;
    int state = 0;
    int resets = 0;
    static void describe(Table<Tunable>& t) {
        t.setting("setting", &Tunable::setting);
        t.state("state", &Tunable::state);
        t.runInEditor();
    }

protected:
    void onReset() override { ++resets; }
};

template <class T>
T& addRecorder(Object& o, CallLog& log, const std::string& tag) {
    return o.addComponent<T>(log, tag);
}

// Two frames of a world holding one unmarked and one marked component, the
// unmarked one asked to start a routine: what each gets, in each mode.
CallLog twoFrames(WorldMode mode) {
    CallLog log;
    World world;
    world.setMode(mode);
    world.setFixedStep(kFrameDt);  // one physics step is due in every frame
    Object& plain = world.createObject("Plain");
    auto& p = addRecorder<FullRecorder>(plain, log, "P");
    auto& e = addRecorder<EditorRecorder>(world.createObject("Marked"), log, "E");
    e.duringStart = [&] { p.startRoutine(p.everyFrame()); };
    world.runFrame(kFrameDt);
    world.runFrame(kFrameDt);
    Gizmos g;
    Gizmos::collect(world, g);
    world.destroyImmediate(plain);
    return log;
}

TEST(EditMode, CallbacksByModeAndMarking) {
    struct Case {
        WorldMode mode;
        CallLog expected;
    };
    const std::vector<Case> cases = {
        {WorldMode::Play,
         {"P:create",  "P:enable",    "E:create",  "E:enable",                             // built
          "P:start",   "P:playStart", "E:start",   "P:routine", "E:playStart",             // first frame's start
          "P:physics", "E:physics",   "P:frame",   "E:frame",   "P:after",     "E:after",  // first frame
          "P:physics", "E:physics",   "P:frame",   "E:frame",   "P:routine",   "P:after", "E:after",  // second frame
          "P:gizmos",  "E:gizmos",    "P:disable", "P:destroy"}},
        // Editing: the unmarked component gets nothing (no creation, no
        // routine, no disable or destroy since it never began) but still
        // draws its gizmos; the marked one, added by hand, is reset, then
        // gets its frames without physics and without the play-only start.
        {WorldMode::Edit,
         {"E:create", "E:enable", "E:reset", "E:start", "E:frame", "E:after", "E:frame", "E:after", "P:gizmos",
          "E:gizmos"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode == WorldMode::Play ? "play" : "edit");
        EXPECT_EQ(twoFrames(c.mode), c.expected);
    }
}

TEST(EditMode, EditedWorldStepsNoPhysics) {
    World world;
    world.setMode(WorldMode::Edit);
    world.setFixedStep(0.01);
    for (int i = 0; i < 5; ++i) world.runFrame(kFrameDt);
    EXPECT_EQ(world.physicsStepCount(), 0);
}

TEST(EditMode, TheGameIsToldItIsNotPlaying) {
    World played, edited;
    edited.setMode(WorldMode::Edit);
    EXPECT_TRUE(played.app().isPlaying);
    EXPECT_FALSE(edited.app().isPlaying);
}

TEST(EditMode, AddingOrResettingWhileEditingRunsTheResetHook) {
    CallLog log;
    World world;
    world.setMode(WorldMode::Edit);
    Object& o = world.createObject("O");
    addRecorder<FullRecorder>(o, log, "P");  // unmarked: not even its reset hook
    EXPECT_TRUE(log.empty());
    auto& t = o.addComponent<Tunable>();
    EXPECT_EQ(t.resets, 1);

    t.setting = 3;
    t.state = 5;
    resetComponent(t);
    EXPECT_EQ(t.setting, 7);
    EXPECT_EQ(t.state, 5);  // state is the component's own
    EXPECT_EQ(t.resets, 2);
}

TEST(EditMode, PlayingNeverRunsTheResetHook) {
    World world;
    auto& t = world.createObject("O").addComponent<Tunable>();
    t.setting = 3;
    resetComponent(t);
    EXPECT_EQ(t.setting, 7);
    EXPECT_EQ(t.resets, 0);
}

TEST(EditMode, ComponentsBuiltFromAFileOrACopyAreNotReset) {
    CallLog log;
    World world;
    world.setMode(WorldMode::Edit);
    Object& built = world.constructObject("Built", nullptr, nullptr);
    addRecorder<EditorRecorder>(built, log, "E");
    world.finishConstruction(built);
    EXPECT_EQ(takeLog(log), (CallLog{"E:create", "E:enable"}));
}

}  // namespace
}  // namespace throng::test
