/*
 * Drives the ending stairs and their light chain in a fresh world for each test. Touching a step
 * passes its value to the world's reward manager, whose multiplier and top-step flag are read back
 * after each touch. The lights are loaded from scene JSON and run at a fixed frame length, while
 * the bulbs' material names are compared frame by frame. The expected frame numbers count from the
 * world's start, so an extra frame run beforehand would shift them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_objects/EndingLightBlinker.h"
#include "level_objects/EndingStair.h"
#include "level_objects/LevelRewardManager.h"
#include "platform/debug/Gizmos.h"
#include "platform/render/TextLabel.h"
#include "support/Frames.h"
#include "support/SceneFiles.h"

namespace throng::test {
namespace {

// The fields are filled in after addComponent has returned, so set them before the first frame,
// when the label is written from value. The world owns both objects, so the returned reference
// must not outlive it.
EndingStair& makeStair(World& world, int value, bool maxValue = false) {
    Object& step = world.createObject("Step" + std::to_string(value));
    auto& stair = step.addComponent<EndingStair>();
    stair.value = value;
    stair.maxValue = maxValue;
    stair.textDisplay = &world.createObject("Label", &step).addComponent<TextLabel>();
    return stair;
}

TEST(RewardMultiplier, IsOneFromCreationUntilAStepIsReached) {
    World world;
    auto& manager = world.createObject("Rewards").addComponent<LevelRewardManager>();
    EXPECT_EQ(LevelRewardManager::instance(world).get(), &manager);
    makeStair(world, 4);
    stepFrames(world, 3);
    EXPECT_EQ(manager.returnCurrentX(), 1);
    EXPECT_FALSE(manager.checkIfMaxedOut());
}

TEST(Stairs, EachStepGrantsOnceAndTheLastNewStepDecides) {
    World world;
    auto& manager = world.createObject("Rewards").addComponent<LevelRewardManager>();
    EndingStair& x2 = makeStair(world, 2);
    EndingStair& x3 = makeStair(world, 3);
    EndingStair& top = makeStair(world, 5, true);
    EndingStair& x4 = makeStair(world, 4);
    // The rows share one world, so currentX is what all touches so far have left behind. After the
    // top step gives 5 and X4 then gives 4, touching the top again leaves 4 and false, because its
    // one grant is spent.
    const struct {
        const char* touch;
        EndingStair& stair;
        int currentX;
        bool maxed;
    } touches[] = {
        {"X2", x2, 2, false},
        {"X2 again", x2, 2, false},
        {"X3", x3, 3, false},
        {"the top step", top, 5, true},
        {"the top step again", top, 5, true},
        // A lower step reached later lowers the multiplier and is not the top.
        {"X4 after the top", x4, 4, false},
        {"the top step once more", top, 4, false},
        {"X3 again", x3, 4, false},
    };
    for (const auto& t : touches) {
        SCOPED_TRACE(t.touch);
        t.stair.onSteppingTheStair();
        EXPECT_TRUE(t.stair.stepped());
        EXPECT_EQ(manager.returnCurrentX(), t.currentX);
        EXPECT_EQ(manager.checkIfMaxedOut(), t.maxed);
    }
}

TEST(Stairs, LabelShowsTheMultiplierFromTheFirstFrameAndInGizmoDrawing) {
    World world;
    EndingStair& stair = makeStair(world, 3);
    EXPECT_EQ(stair.textDisplay->text, "");
    world.runFrame(kFrameDt);
    EXPECT_EQ(stair.textDisplay->text, "X3");
    // A designer editing the value sees it at the next gizmo drawing.
    stair.value = 12;
    // No frame runs between the edit and this drawing, so X12 can come from the drawing alone.
    Gizmos g;
    World::drawGizmosOf(stair, g);
    EXPECT_EQ(stair.textDisplay->text, "X12");
}

TEST(Stairs, AStepWithoutARewardManagerIsStillUsedUp) {
    World world;
    EndingStair& stair = makeStair(world, 3);
    ASSERT_FALSE(LevelRewardManager::instance(world));
    stair.onSteppingTheStair();
    EXPECT_TRUE(stair.stepped());
}

// Three bulbs over 0.6 s: one bulb each 0.2 s, 12 frames of a phone.
constexpr const char* kBlinkerScene = R"({
  "objects": [
    {"name": "Lights", "components": [{"type": "EndingLightBlinker", "fields": {
        "allRenderers": ["Lights/A", "Lights/B", "Lights/C"],
        "lightOnMat": "lightOn", "lightOffMat": "lightOff", "totalLoopTime": 0.6}}],
     "children": [
        {"name": "A", "components": [{"type": "MeshRenderer", "fields": {"material": "bulb"}}]},
        {"name": "B", "components": [{"type": "MeshRenderer", "fields": {"material": "bulb"}}]},
        {"name": "C", "components": [{"type": "MeshRenderer", "fields": {"material": "bulb"}}]}
     ]}
  ]
})";

// Joins the materials in list order with single spaces, so one string comparison covers the whole
// chain.
std::string bulbs(const EndingLightBlinker& blinker) {
    std::string out;
    for (const auto& r : blinker.allRenderers) out += (out.empty() ? "" : " ") + r->material;
    return out;
}

// The loop starts in frame 1 and a step is 12 frames, so bulbs light at 13, 25 and 37 and darken
// at 49, 61 and 73. Rows one frame before a change, such as 12 and 24, pin it to its exact frame.
TEST(EndingLights, LightOneByOneThenDarkenOneByOneAndRepeat) {
    SceneWorld scene;
    scene.load(kBlinkerScene);
    auto& blinker = scene.component<EndingLightBlinker>("Lights");
    const struct {
        int frame;
        const char* bulbs;
    } expected[] = {
        {12, "bulb bulb bulb"},
        {13, "lightOn bulb bulb"},
        {24, "lightOn bulb bulb"},
        {25, "lightOn lightOn bulb"},
        {37, "lightOn lightOn lightOn"},
        {48, "lightOn lightOn lightOn"},
        {49, "lightOff lightOn lightOn"},
        {61, "lightOff lightOff lightOn"},
        {72, "lightOff lightOff lightOn"},
        {73, "lightOff lightOff lightOff"},
        // The second cycle starts 1.2 s after the first.
        {84, "lightOff lightOff lightOff"},
        {85, "lightOn lightOff lightOff"},
        {97, "lightOn lightOn lightOff"},
        {144, "lightOff lightOff lightOn"},
        {145, "lightOff lightOff lightOff"},
        {157, "lightOn lightOff lightOff"},
    };
    for (const auto& e : expected) {
        // Runs just the frames still missing, 12 and then 1 for the first two rows, so the rows
        // must stay in ascending frame order.
        stepFrames(scene.world, e.frame - static_cast<int>(scene.world.frameCount()));
        EXPECT_EQ(bulbs(blinker), e.bulbs) << "after frame " << e.frame;
    }
}

// Ten bulbs at the default 1.2 s: a step of 0.12 s is not a whole number of
// frames, yet the cycles keep to 2.4 s.
TEST(EndingLights, TenBulbsCycleInTwiceTheLoopTime) {
    nlohmann::ordered_json bulbList = nlohmann::ordered_json::array(), children = nlohmann::ordered_json::array();
    for (int i = 0; i < 10; ++i) {
        const std::string name = "B" + std::to_string(i);
        bulbList.push_back("Lights/" + name);
        children.push_back(
            {{"name", name}, {"components", {{{"type", "MeshRenderer"}, {"fields", {{"material", "bulb"}}}}}}});
    }
    // totalLoopTime is left out so that the component's default applies.
    const nlohmann::ordered_json scene = {
        {"objects",
         {{{"name", "Lights"},
           {"components",
            {{{"type", "EndingLightBlinker"},
              {"fields", {{"allRenderers", bulbList}, {"lightOnMat", "lightOn"}, {"lightOffMat", "lightOff"}}}}}},
           {"children", children}}}}};
    SceneWorld sw;
    sw.load(scene.dump());
    auto& blinker = sw.component<EndingLightBlinker>("Lights");
    // The frames in which the first bulb lights and the last goes dark.
    std::vector<int64_t> firstOn, lastOff;
    std::string before = bulbs(blinker);
    // Three cycles of 144 frames plus 20 more reach the first bulb's fourth lighting at frame 441.
    for (int f = 1; f <= 3 * 144 + 20; ++f) {
        sw.world.runFrame(kFrameDt);
        const std::string now = bulbs(blinker);
        // Comparing with the previous frame records the change itself, not each frame in which the
        // bulb stays lit.
        if (now.rfind("lightOn", 0) == 0 && before.rfind("lightOn", 0) != 0) firstOn.push_back(f);
        if (now.size() >= 8 && now.ends_with("lightOff") && !before.ends_with("lightOff")) lastOff.push_back(f);
        before = now;
    }
    // Started in frame 1 (1/60 s): the first bulb lights 0.12 s later.
    EXPECT_EQ(firstOn, (std::vector<int64_t>{9, 153, 297, 441}));
    // Twenty steps of 7.2 frames make 144, so the last bulb darkens at 1 + 144 = 145. Rounding
    // each step up to 8 frames would give 161 instead.
    EXPECT_EQ(lastOff, (std::vector<int64_t>{145, 289, 433}));
}

}  // namespace
}  // namespace throng::test
