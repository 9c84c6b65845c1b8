// The progress bar follows the leader's follower, and only while there is a
// leader.

#include <gtest/gtest.h>

#include "flow/LevelProgressManager.h"
#include "support/Frames.h"
#include "support/LeaderRig.h"

namespace throng::test {
namespace {

TEST(LevelProgress, TheSliderIsLeftAloneWithoutALeaderAndFollowsTheFollowerWithOne) {
    World w;
    auto& slider = w.createObject("Progress").addComponent<UiSlider>();
    slider.setValue(0.7f);
    w.createObject("Hud").addComponent<LevelProgressManager>().slider = &slider;
    stepFrames(w, 3);
    EXPECT_FLOAT_EQ(slider.value(), 0.7f);

    LeaderRig rig = makeLeaderRig(w);
    stepFrames(w, 1);
    EXPECT_FLOAT_EQ(slider.value(), rig.follower.returnPercentage());
    EXPECT_NE(slider.value(), 0.7f);
}

}  // namespace
}  // namespace throng::test
