/*
 * Checks where a lattice component puts its positions inside a box and what its runs do to the
 * objects under it. The layout tests call CreatePositions directly and compare the returned
 * points, along with the Count and Padding left on the component. The run tests call Run or step
 * frames, then look at the clones both as children of the rig's object and through the gameObjects
 * list. A rig built with false shows the editing behaviour, where old clones go at once; the
 * default rig shows the play behaviour, where they go by the end of the frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "layout_toolkit/LatticeRig.h"
#include "layout_toolkit/LatticeSupport.h"
#include "layout_toolkit/OrloGrid.h"
#include "support/CapturedLog.h"
#include "support/Frames.h"
#include "support/MathMatchers.h"

namespace throng::test {
namespace {

using GridRig = LatticeRig<OrloGrid, BoxCollider>;

// x-major, z fastest: the order the lattice lists its positions in.
std::vector<Vec3> lattice(const std::vector<float>& xs, const std::vector<float>& ys, const std::vector<float>& zs) {
    std::vector<Vec3> out;
    // The nesting sets the order the positions are compared in: {-1, 1}, {0}, {5, 6} gives (-1, 0,
    // 5), (-1, 0, 6), (1, 0, 5), (1, 0, 6). An empty list on one axis gives no positions.
    for (float x : xs)
        for (float y : ys)
            for (float z : zs) out.emplace_back(x, y, z);
    return out;
}

TEST(OrloGridLayout, PositionsFollowPaddingOrCount) {
    const struct {
        const char* name;
        Vec3 size;
        Vec3 padding;
        bool useCount;
        Vec3 count;
        std::vector<Vec3> positions;
        // CreatePositions writes back to the component. With useCount, a size of 4 and a count of
        // 3 give a padding of 4 / (3 - 1) = 2. An axis with a count of 1 on a box of 2 gets a
        // padding of 3, wider than the box, and keeps its one position on the low face at -1.
        // Counts are cut to whole numbers and raised to at least 1: 2.7 becomes 2, while 0 and -3
        // become 1.
        Vec3 countAfter, paddingAfter;
    } cases[] = {
        {"defaults",
         {2, 2, 2},
         {1, 2, 1},
         false,
         {3, 1, 3},
         lattice({-1, 0, 1}, {-1, 1}, {-1, 0, 1}),
         {3, 1, 3},
         {1, 2, 1}},
        // The remainder is left at the high side: nothing on the face at 5.
        {"padding short of the face",
         {10, 0, 0},
         {3, 2, 1},
         false,
         {3, 1, 3},
         lattice({-5, -2, 1, 4}, {0}, {0}),
         {3, 1, 3},
         {3, 2, 1}},
        {"count spans the box",
         {4, 2, 4},
         {1, 2, 1},
         true,
         {3, 1, 3},
         lattice({-2, 0, 2}, {-1}, {-2, 0, 2}),
         {3, 1, 3},
         {2, 3, 2}},
        {"count made whole",
         {2, 2, 2},
         {1, 2, 1},
         true,
         {2.7f, 0, -3},
         lattice({-1, 1}, {-1}, {-1}),
         {2, 1, 1},
         {2, 3, 3}},
        // A padding of 0 would make endless positions; the axis gets one.
        {"padding of 0", {2, 2, 0}, {0, 2, 1}, false, {3, 1, 3}, lattice({-1}, {-1, 1}, {0}), {3, 1, 3}, {0, 2, 1}},
        {"negative padding", {2, 2, 2}, {-1, 2, 1}, false, {3, 1, 3}, {}, {3, 1, 3}, {-1, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, since the call changes Count and Padding and would carry them
        // into the next one.
        GridRig rig;
        rig.volume->size = c.size;
        rig.lattice->Padding = c.padding;
        rig.lattice->UseCount = c.useCount;
        rig.lattice->Count = c.count;
        const std::vector<Vec3> got = rig.lattice->CreatePositions();
        // A wrong size has to stop here, because the loop below indexes the expected list by the
        // length of the returned one.
        ASSERT_EQ(got.size(), c.positions.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_VEC3_NEAR(got[i], c.positions[i]) << "position " << i;
        EXPECT_VEC3_NEAR(rig.lattice->Count, c.countAfter);
        EXPECT_VEC3_NEAR(rig.lattice->Padding, c.paddingAfter);
    }
}

TEST(OrloGridLayout, JitterWiderThanTheSpacingStaysInsideTheBox) {
    GridRig rig;
    rig.volume->size = Vec3(2, 2, 2);
    rig.volume->center = Vec3(0, 1, 0);
    // The jitter exceeds the box width of 2, so a throw can leave the box from any starting
    // position and has to be brought back.
    rig.lattice->RandomVariance = Vec3(3, 3, 3);
    bool onAFace = false;
    // The jitter is random, so several runs give many throws a chance to pass a face.
    for (int run = 0; run < 5; ++run)
        for (const Vec3& p : rig.lattice->CreatePositions()) {
            for (int a = 0; a < 3; ++a) {
                // The box is 2 wide, so its low face lies 1 below the centre: y runs from 0 to 2,
                // x and z from -1 to 1.
                const float low = rig.volume->center[a] - 1.0f;
                EXPECT_GE(p[a], low);
                EXPECT_LE(p[a], low + 2.0f);
                // Exact comparison works here because the faces are small whole numbers that a
                // float holds exactly, and a position held back at a face takes that value.
                if (p[a] == low || p[a] == low + 2.0f) onAFace = true;
            }
        }
    EXPECT_TRUE(onAFace) << "positions thrown past a face pile up on it";
}

TEST(OrloGridRun, PlacesClonesAsChildrenAndTheNextRunReplacesThemAll) {
    GridRig rig(false);
    // A width of 2 at a step of 1 gives x = -1, 0, 1, and the flat axes give one position each, so
    // the run makes three clones.
    rig.volume->size = Vec3(2, 0, 0);
    rig.lattice->Padding = Vec3(1, 1, 1);
    // The Ref reads as null once its object is destroyed, so it can be asked after the run whether
    // the child is gone. This child was never in gameObjects, so clearing that list alone would
    // leave it behind.
    const Ref<Object> byHand(&rig.world.createObject("ByHand", &rig.object()));
    rig.lattice->Run();
    EXPECT_EQ(byHand.get(), nullptr) << "every child goes";
    ASSERT_EQ(rig.object().childCount(), 3u);
    ASSERT_EQ(rig.lattice->gameObjects.size(), 3u);
    const float xs[] = {-1, 0, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        Object& clone = rig.child(i);
        EXPECT_EQ(rig.lattice->gameObjects[i].get(), &clone);
        EXPECT_EQ(clone.name(), "Crate");
        EXPECT_TRUE(clone.activeSelf());
        EXPECT_VEC3_NEAR(clone.localPosition(), Vec3(xs[i], 0, 0));
        EXPECT_QUAT_SAME_ROTATION(clone.localRotation(), Quat(1, 0, 0, 0));
        EXPECT_VEC3_NEAR(clone.lossyScale(), Vec3(2.0f)) << "the template's world scale stays";
    }

    // One clone is deleted by hand; the next run, with other settings,
    // skips it and replaces the rest.
    std::vector<Ref<Object>> first(rig.lattice->gameObjects.begin(), rig.lattice->gameObjects.end());
    rig.world.destroyImmediate(*first[1].get());
    // A step of 2 over a width of 2 leaves x = -1 and 1. Two clones instead of three show that the
    // new padding was used.
    rig.lattice->Padding = Vec3(2, 1, 1);
    rig.lattice->Run();
    for (const auto& old : first) EXPECT_EQ(old.get(), nullptr);
    EXPECT_EQ(rig.object().childCount(), 2u);
    EXPECT_EQ(rig.lattice->gameObjects.size(), 2u);
}

TEST(OrloGridRun, WithoutAPrefabItFailsWithTheMessageAndLeavesNoChildren) {
    GridRig rig(false);
    // This run fills the object with clones, so the failing run below has something to clear.
    rig.lattice->Run();
    ASSERT_GT(rig.object().childCount(), 0u);
    rig.lattice->Prefab = Template{};
    try {
        rig.lattice->Run();
        // Reached only when Run returns without throwing; an exception of another type is not
        // caught here and fails the test by itself.
        ADD_FAILURE() << "the run went through";
    } catch (const layout_toolkit::LatticeError& e) {
        EXPECT_STREQ(e.what(), "ObjectLattice requires a Prefab assigned.");
    }
    // The old clones are gone although the run threw, so the clearing cannot depend on the prefab
    // being there.
    EXPECT_EQ(rig.object().childCount(), 0u);
    EXPECT_TRUE(rig.lattice->gameObjects.empty());
}

TEST(OrloGridRun, WhileEditingItRebuildsEachFrameOnlyWhenRealTime) {
    GridRig rig(false);
    rig.volume->size = Vec3(1, 0, 0);
    rig.lattice->Padding = Vec3(1, 1, 1);
    stepFrames(rig.world, 2);
    EXPECT_EQ(rig.object().childCount(), 0u) << "realtime off";
    EXPECT_TRUE(rig.lattice->enabled()) << "editing keeps the tool on";

    rig.lattice->UpdateInRealTime = true;
    rig.world.runFrame(kFrameDt);
    // A width of 1 at a step of 1 gives x = -0.5 and 0.5.
    ASSERT_EQ(rig.object().childCount(), 2u);
    // The child count is 2 before and after a rebuild, so a Ref to one of the old clones is what
    // tells a rebuild from no change.
    const Ref<Object> before(&rig.child(0));
    rig.world.runFrame(kFrameDt);
    EXPECT_EQ(before.get(), nullptr) << "rebuilt";
    EXPECT_EQ(rig.object().childCount(), 2u);

    // A live run with no prefab says so once, not every frame.
    CapturedLog log;
    rig.lattice->Prefab = Template{};
    stepFrames(rig.world, 3);
    // The whole list of errors is compared, so a second message within the three frames fails the
    // test.
    EXPECT_EQ(log.at(spdlog::level::err), std::vector<std::string>{"ObjectLattice requires a Prefab assigned."});
    EXPECT_EQ(rig.object().childCount(), 0u);
}

TEST(OrloGridRun, InPlayItStepsAsideAndKeepsTheSavedClones) {
    GridRig rig;
    rig.volume->size = Vec3(1, 0, 0);
    rig.lattice->Padding = Vec3(1, 1, 1);
    rig.lattice->UpdateInRealTime = true;
    // Keeps the clones placed before the first frame from being removed when play starts.
    rig.lattice->DestroyOnStart = false;
    rig.lattice->Run();  // placed as if while editing
    const Ref<Object> placed(&rig.child(0));
    rig.world.runFrame(kFrameDt);
    EXPECT_FALSE(rig.lattice->enabled());
    EXPECT_FALSE(rig.volume->enabled());
    EXPECT_NE(placed.get(), nullptr) << "realtime does not rebuild in play";

    // A run made in play removes the old clones at the end of the frame and
    // then retires the tool and its box.
    GridRig again;
    again.volume->size = Vec3(1, 0, 0);
    again.lattice->Padding = Vec3(1, 1, 1);
    again.lattice->DestroyOnStart = false;
    again.lattice->Run();
    const Ref<Object> old(&again.child(0));
    again.lattice->DestroyOnStart = true;
    // The run happens inside the frame, so the state can be checked before the end of the frame
    // and again after it.
    atFrame(again.world, 1, [&] {
        // The tool and its box are switched on here so that the checks after the frame show them
        // being switched off.
        again.lattice->setEnabled(true);
        again.volume->setEnabled(true);
        again.lattice->Run();
        // The clone may be gone already or only marked for removal, and the null check has to come
        // first.
        EXPECT_TRUE(old.get() == nullptr || old.get()->isDestroyPending());
        EXPECT_TRUE(again.lattice->enabled()) << "retired at the end of the frame";
    });
    again.world.runFrame(kFrameDt);
    EXPECT_EQ(old.get(), nullptr);
    EXPECT_EQ(again.lattice->gameObjects.size(), 2u);
    EXPECT_FALSE(again.lattice->enabled());
    EXPECT_FALSE(again.volume->enabled());
}

TEST(OrloGridRun, ResetAddsTheBoxTheLatticeNeeds) {
    World world;
    Object& o = world.createObject("Lattice");
    auto& grid = o.addComponent<OrloGrid>();
    EXPECT_EQ(grid.boxCollider(), nullptr);
    grid.Reset();
    EXPECT_NE(grid.boxCollider(), nullptr);
    // A second Reset has to find the box that is there; adding another would make the count below
    // 2.
    grid.Reset();
    EXPECT_EQ(o.getComponents<BoxCollider>().size(), 1u);
}

}  // namespace
}  // namespace throng::test
