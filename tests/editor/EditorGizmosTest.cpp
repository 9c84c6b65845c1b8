// The editor's guide lines: each enabled collider of the edited scene as
// its box, the selection's bounds in the highlight, and a selected route
// drawn again in the selection colour.

#include <gtest/gtest.h>

#include <algorithm>

#include "editor/EditorGizmos.h"
#include "layout_toolkit/OrloLine.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "support/MathMatchers.h"

namespace editor {
namespace {

using throng::Color;
using throng::Gizmos;
using throng::Object;

// Matches colours exactly and keeps the lines in the order they were collected; the route test
// relies on that order when it takes the second line's end.
std::vector<Gizmos::Line> inColor(const Gizmos& g, Color c) {
    std::vector<Gizmos::Line> out;
    for (const auto& l : g.lines())
        if (l.color == c) out.push_back(l);
    return out;
}

// The box the lines' ends span.
Bounds spanned(const std::vector<Gizmos::Line>& lines) {
    // With no lines the box stays as constructed, so the tests assert the number of lines before
    // they read its corners.
    Bounds b;
    for (const auto& l : lines) {
        b.add(l.from);
        b.add(l.to);
    }
    return b;
}

class EditorGizmosTest : public ::testing::Test {
protected:
    EditorGizmosTest() {
        world.setMode(throng::WorldMode::Edit);
        // The tests create their objects without naming a scene and expect them in this one, so it
        // has to exist before the first createObject.
        scene = &world.createScene("edited");
    }
    throng::World world;
    throng::Scene* scene = nullptr;
};

TEST_F(EditorGizmosTest, CollidersAreDrawnAsTheirBoxesTriggersFainter) {
    Object& wall = world.createObject("Wall");
    wall.setLocalPosition({10, 0, 0});
    wall.setLocalScale({2, 1, 1});
    auto& box = wall.addComponent<throng::BoxCollider>();
    box.center = {0, 1, 0};
    // The scale stretches the box before the position moves it: x is 10 ± 0.5 * 2, so 9 to 11; y
    // is 1 ± 1, so 0 to 2; z is ± 1.5.
    box.size = {1, 2, 3};
    Object& gate = world.createObject("Gate");
    auto& trigger = gate.addComponent<throng::BoxCollider>();
    trigger.isTrigger = true;
    Object& hidden = world.createObject("Hidden");
    hidden.addComponent<throng::BoxCollider>();
    // The collider itself stays enabled here; switching off its object must be enough to leave it
    // out.
    hidden.setActive(false);

    Gizmos g;
    collectEditorGizmos(world, *scene, nullptr, g);
    const auto solid = inColor(g, colors::kCollider);
    ASSERT_EQ(solid.size(), 12u);
    const Bounds b = spanned(solid);
    EXPECT_VEC3_NEAR(b.min, Vec3(9, 0, -1.5f));
    EXPECT_VEC3_NEAR(b.max, Vec3(11, 2, 1.5f));
    EXPECT_EQ(inColor(g, colors::kTrigger).size(), 12u) << "the gate's only; the hidden one is not drawn";
    // Each edge is one of the box's twelve: along one axis only.
    for (const auto& l : solid) {
        const Vec3 d = glm::abs(l.to - l.from);
        // The comparisons add up as 0 or 1 each, so a diagonal would give 2 or 3 and a line of no
        // length 0.
        EXPECT_EQ((d.x > 1e-4f) + (d.y > 1e-4f) + (d.z > 1e-4f), 1);
    }
}

TEST_F(EditorGizmosTest, TheSelectionIsOutlinedInTheHighlight) {
    Object& cube = world.createObject("Cube");
    cube.setLocalPosition({0, 0.5f, 4});
    cube.addComponent<throng::MeshRenderer>();
    Gizmos none;
    // With no selection the same scene must give no highlight, so the twelve lines further down
    // can only come from passing the cube.
    collectEditorGizmos(world, *scene, nullptr, none);
    EXPECT_TRUE(inColor(none, colors::kSelection).empty());

    Gizmos g;
    collectEditorGizmos(world, *scene, &cube, g);
    const auto outline = inColor(g, colors::kSelection);
    ASSERT_EQ(outline.size(), 12u);
    const Bounds b = spanned(outline);
    EXPECT_VEC3_NEAR(b.min, Vec3(-0.5f, 0, 3.5f));
    EXPECT_VEC3_NEAR(b.max, Vec3(0.5f, 1, 4.5f));
}

TEST_F(EditorGizmosTest, ASelectedRouteIsDrawnAgainInTheSelectionColour) {
    Object& route = world.createObject("Route");
    auto& line = route.addComponent<OrloLine>();
    // Unsmoothed, three points make two straight lines, which is where the counts of 2 come from.
    line.smoothRoute = false;
    for (const char* name : {"A", "B", "C"}) world.createObject(name, &route);
    route.child(1)->setLocalPosition({0, 0, 10});
    route.child(2)->setLocalPosition({10, 0, 10});
    // Since inColor compares exactly, a rounded 0.92 in place of 235/255 (about 0.9216) would find
    // no lines.
    const Color plain{1, 1, 0, 0.5f}, selected{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    // Frames of an edited scene leave the tool on (it switches off for play).
    world.runFrame(1.0 / 60);
    world.runFrame(1.0 / 60);

    Gizmos g;
    collectEditorGizmos(world, *scene, nullptr, g);
    EXPECT_EQ(inColor(g, plain).size(), 2u);
    EXPECT_TRUE(inColor(g, selected).empty());
    Gizmos s;
    collectEditorGizmos(world, *scene, &route, s);
    // The plain lines must still be there: the selected colour is added over them and does not
    // replace them.
    EXPECT_EQ(inColor(s, plain).size(), 2u);
    ASSERT_EQ(inColor(s, selected).size(), 2u);
    EXPECT_VEC3_NEAR(inColor(s, selected)[1].to, Vec3(10, 0, 10));
}

}  // namespace
}  // namespace editor
