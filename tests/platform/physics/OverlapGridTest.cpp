// The overlap grid on its own: a snapshot of colliders, queried by spheres.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/OverlapGrid.h"

namespace throng::test {
namespace {

struct Grid {
    World world;
    std::vector<Collider*> colliders;
    OverlapGrid grid;

    Collider& sphere(const char* name, Vec3 at, float radius) {
        Object& o = world.createObject(name);
        o.setLocalPosition(at);
        auto& c = o.addComponent<SphereCollider>();
        c.radius = radius;
        colliders.push_back(&c);
        return c;
    }
    Collider& box(const char* name, Vec3 at, Vec3 size, float yawDegrees = 0) {
        Object& o = world.createObject(name);
        o.setLocalPosition(at);
        o.setLocalEulerAngles(Vec3(0, yawDegrees, 0));
        auto& c = o.addComponent<BoxCollider>();
        c.size = size;
        colliders.push_back(&c);
        return c;
    }
    std::vector<std::string> near(Vec3 p, float r) {
        std::vector<Collider*> out;
        const std::size_t n = grid.query(p, r, out);
        EXPECT_EQ(n, out.size());
        std::vector<std::string> names;
        for (Collider* c : out) names.push_back(c->object().name());
        std::sort(names.begin(), names.end());
        return names;
    }
};

using Names = std::vector<std::string>;

TEST(OverlapGrid, FindsSmallAndLargeCollidersByTheirExactShapes) {
    Grid g;
    g.sphere("Runner", Vec3(0, 0, 0), 0.25f);
    g.sphere("Crowd", Vec3(0, 0, 30), 6.0f);  // beyond the grid's size: tested one by one
    // A long box turned 45 degrees: its bounding sphere reaches (3, 0, 3)
    // but the box itself does not.
    g.box("Gate", Vec3(10, 0, 0), Vec3(8, 2, 0.5f), 45);
    g.grid.rebuild(g.colliders);

    EXPECT_EQ(g.near(Vec3(0.5f, 0, 0), 0.3f), Names{"Runner"});
    EXPECT_EQ(g.near(Vec3(0.6f, 0, 0), 0.3f), Names{}) << "0.05 apart";
    EXPECT_EQ(g.near(Vec3(4, 0, 30), 1.0f), Names{"Crowd"});
    EXPECT_EQ(g.near(Vec3(12.5f, 0, -2.5f), 0.5f), Names{"Gate"}) << "along the turned box";
    EXPECT_EQ(g.near(Vec3(12.5f, 0, 2.5f), 0.5f), Names{}) << "inside the bounding sphere, off the box";
    // A query wider than the grid is worth tests everything once.
    EXPECT_EQ(g.near(Vec3(0, 0, 0), 1000.0f), (Names{"Crowd", "Gate", "Runner"}));
}

TEST(OverlapGrid, IsASnapshotUntilRebuiltAndForgetsACollider) {
    Grid g;
    Collider& a = g.sphere("A", Vec3(0, 0, 0), 0.5f);
    g.sphere("B", Vec3(0, 0, 0.5f), 0.5f);
    g.grid.rebuild(g.colliders);
    a.object().setLocalPosition(Vec3(50, 0, 0));
    EXPECT_EQ(g.near(Vec3(0, 0, 0), 0.1f), (Names{"A", "B"})) << "where they were at the snapshot";
    g.grid.forget(a);
    EXPECT_EQ(g.near(Vec3(0, 0, 0), 0.1f), Names{"B"});
    g.grid.rebuild(g.colliders);
    EXPECT_EQ(g.near(Vec3(50, 0, 0), 0.1f), Names{"A"});
}

}  // namespace
}  // namespace throng::test
