/*
 * Checks the circle lattice in two stages: the positions and rotations it computes, and the clones
 * a run makes from them. The layout tests call CreatePositions() alone and read the latest
 * results, so no clones are involved. The run tests use a world that is only edited, because in
 * play the lattice and its sphere switch themselves off by the first frame. The radius comes from
 * the sphere collider beside the lattice, so a test sets it before computing anything.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layout_toolkit/LatticeRig.h"
#include "layout_toolkit/LatticeSupport.h"
#include "layout_toolkit/OrloCircle.h"
#include "support/Frames.h"
#include "support/MathMatchers.h"

namespace throng::test {
namespace {

using CircleRig = LatticeRig<OrloCircle, SphereCollider>;

// Degrees about the vertical axis from +z toward +x, in [0, 360).
float angleOf(const Vec3& p) { return vec::wrapDegrees(glm::degrees(std::atan2(p.x, p.z))); }

// Four places are 90 degrees apart, and an offset of 1 turns them all by 45, so a radius of 2
// gives the square root of 2 on both axes. A count of 0 or less gives empty lists of positions and
// rotations.
TEST(OrloCircleLayout, PositionsGoRoundFromForwardTowardRight) {
    const float r2 = std::sqrt(2.0f);
    const struct {
        const char* name;
        int count, offset;
        std::vector<Vec3> positions;
    } cases[] = {
        {"quarters", 4, 0, {{0, 0, 2}, {2, 0, 0}, {0, 0, -2}, {-2, 0, 0}}},
        {"offset half a step", 4, 1, {{r2, 0, r2}, {r2, 0, -r2}, {-r2, 0, -r2}, {-r2, 0, r2}}},
        {"one", 1, 0, {{0, 0, 2}}},
        {"none", 0, 0, {}},
        {"negative", -3, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CircleRig rig;
        rig.volume->radius = 2;
        rig.volume->center = Vec3(5, 5, 5);  // not read: the circle is on the origin
        rig.lattice->Count = c.count;
        rig.lattice->RotationOffset = c.offset;
        rig.lattice->CreatePositions();
        const auto& got = rig.lattice->latestPositions();
        ASSERT_EQ(got.size(), c.positions.size());
        ASSERT_EQ(rig.lattice->latestRotations().size(), c.positions.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_VEC3_NEAR(got[i], c.positions[i]) << "position " << i;
    }
}

TEST(OrloCircleLayout, ThreeHundredSixtyPlaceOnePerDegree) {
    CircleRig rig;
    rig.volume->radius = 1;
    rig.lattice->Count = 360;
    rig.lattice->CreatePositions();
    const auto& got = rig.lattice->latestPositions();
    ASSERT_EQ(got.size(), 360u);
    // Samples every 37th place, from 0 to 333. The difference between angles is compared, not the
    // angles themselves, since one just below 360 is as good as 0.
    for (std::size_t k = 0; k < got.size(); k += 37)
        EXPECT_NEAR(angleBetweenDegrees(angleOf(got[k]), static_cast<float>(k)), 0.0f, 1e-3f) << k;
}

// The count is left at its default of four. With a gap of 150 degrees the places stand at 0, 150,
// 300 and 450, the last being 90 again; a new random gap for each place would break these
// multiples.
TEST(OrloCircleLayout, OneRandomSpacingServesEveryGap) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        CircleRig rig;
        rig.world.random().seed(seed);
        rig.volume->radius = 2;
        rig.lattice->RandomVariance = 1;
        rig.lattice->CreatePositions();
        const auto& got = rig.lattice->latestPositions();
        ASSERT_EQ(got.size(), 4u);
        EXPECT_VEC3_NEAR(got[0], Vec3(0, 0, 2));
        // The common gap, from 0 to 180 degrees, read off the rotations.
        const float gap =
            glm::degrees(2.0f * std::atan2(rig.lattice->latestRotations()[1].y, rig.lattice->latestRotations()[1].w));
        EXPECT_GE(gap, -1e-3f);
        EXPECT_LE(gap, 180.001f);
        for (std::size_t k = 1; k < 4; ++k)
            EXPECT_NEAR(angleBetweenDegrees(angleOf(got[k]), gap * static_cast<float>(k)), 0.0f, 1e-2f) << k;
    }
}

// The second of four clones stands a quarter turn round, at +x, and faces that way when turned
// outwards. Otherwise it faces +z like the lattice object, so the template's own turn of 30
// degrees is dropped in both cases while its scale of 2 is kept.
TEST(OrloCircleRun, ClonesFaceOutwardsOrKeepTheObjectsOrientation) {
    for (bool outwards : {true, false}) {
        SCOPED_TRACE(outwards);
        CircleRig rig(false);
        rig.volume->radius = 2;
        rig.lattice->FaceOutwards = outwards;
        rig.lattice->Run();
        ASSERT_EQ(rig.object().childCount(), 4u);
        ASSERT_EQ(rig.lattice->gameObjects.size(), 4u);
        Object& second = rig.child(1);
        EXPECT_EQ(rig.lattice->gameObjects[1].get(), &second);
        EXPECT_VEC3_NEAR(second.localPosition(), Vec3(2, 0, 0));
        EXPECT_VEC3_NEAR(second.forward(), outwards ? Vec3(1, 0, 0) : Vec3(0, 0, 1));
        EXPECT_VEC3_NEAR(second.lossyScale(), Vec3(2.0f));
    }
}

TEST(OrloCircleRun, TheNextRunReplacesEveryCloneAndAMissingPrefabLeavesNone) {
    CircleRig rig(false);
    rig.volume->radius = 1;
    rig.lattice->Count = 6;
    rig.lattice->Run();
    std::vector<Ref<Object>> first(rig.lattice->gameObjects.begin(), rig.lattice->gameObjects.end());
    // Leaves an empty reference in the middle of the list, which the next run has to pass over and
    // still remove the other five.
    rig.world.destroyImmediate(*first[2].get());
    rig.lattice->Count = 2;
    rig.lattice->Run();
    for (const auto& old : first) EXPECT_EQ(old.get(), nullptr);
    EXPECT_EQ(rig.object().childCount(), 2u);
    EXPECT_EQ(rig.lattice->gameObjects.size(), 2u);

    rig.lattice->Prefab = Template{};
    // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the
    // error and its type.
    EXPECT_THROW(
        {
            try {
                rig.lattice->Run();
            } catch (const layout_toolkit::LatticeError& e) {
                EXPECT_STREQ(e.what(), "ObjectLattice requires a Prefab assigned.");
                throw;
            }
        },
        layout_toolkit::LatticeError);
    // The failed run has still removed the two clones of the run before, so the object is left
    // empty and not with outdated clones.
    EXPECT_EQ(rig.object().childCount(), 0u);
    EXPECT_TRUE(rig.lattice->gameObjects.empty());
}

TEST(OrloCircleRun, InPlayTheCircleAndItsSphereAreSwitchedOffBeforeTheFirstFrame) {
    CircleRig rig;
    rig.world.runFrame(kFrameDt);
    EXPECT_FALSE(rig.lattice->enabled());
    EXPECT_FALSE(rig.volume->enabled());

    // The counterpart in a world that is only edited: two frames switch nothing off, and no clones
    // appear without a call to Run().
    CircleRig editing(false);
    editing.lattice->UpdateInRealTime = true;  // nothing reads it
    stepFrames(editing.world, 2);
    EXPECT_TRUE(editing.lattice->enabled());
    EXPECT_TRUE(editing.volume->enabled());
    EXPECT_EQ(editing.object().childCount(), 0u);
}

TEST(OrloCircleRun, ResetAddsTheSphereTheCircleNeeds) {
    World world;
    Object& o = world.createObject("Circle");
    auto& circle = o.addComponent<OrloCircle>();
    circle.Reset();
    ASSERT_NE(circle.sphereCollider(), nullptr);
    // A second reset must find the sphere that is already there and not add another.
    circle.Reset();
    EXPECT_EQ(o.getComponents<SphereCollider>().size(), 1u);
}

}  // namespace
}  // namespace throng::test
