/*
 * Tests a route component that turns its child waypoints into points with running distances,
 * answers position queries along them, and places template clones at spaced distances. Most tests
 * build a Route, whose constructor creates the waypoints, has them collected, then caches points
 * and distances; the order matters because the cache is built from the collected list. Later steps
 * use that cache: queries look up the segment for a distance, and Run derives its spacing from the
 * total length. The remaining tests cover live updates, drawing, missing waypoints, duplication
 * and loading from a scene file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_toolkit/OrloLine.h"
#include "platform/core/TextCompare.h"
#include "platform/core/World.h"
#include "platform/debug/Gizmos.h"
#include "platform/scene/Registry.h"
#include "support/Frames.h"
#include "support/MathMatchers.h"
#include "support/SceneFiles.h"

namespace throng::test {
namespace {

// A route object whose children are the waypoints, named "WP0", "WP1"...
struct Route {
    explicit Route(const std::vector<Vec3>& at, bool loop = false, bool smooth = false) {
        Object& o = world.createObject("Route");
        line = &o.addComponent<OrloLine>();
        // Loop has to be set before the cache is built, because a loop adds a closing point to it.
        line->Loop = loop;
        line->smoothRoute = smooth;
        for (std::size_t k = 0; k < at.size(); ++k) {
            // AssignChildren sorts the children by name as text, so these names keep the order of
            // the list for up to ten waypoints; WP10 would sort before WP2.
            Object& w = world.createObject("WP" + std::to_string(k), &o);
            w.setPosition(at[k]);
            waypoints.push_back(&w);
        }
        line->AssignChildren();
        line->CachePositionsAndDistances();
    }
    // A template to place: a root object turned a little, kept inactive.
    Object& addTemplate(const std::string& name) {
        Object& t = world.createObject(name);
        // The turn lets a test tell a clone that kept the template's rotation from one with no
        // rotation.
        t.setEulerAngles(Vec3(0, 30, 0));
        t.setTemplate(true);
        line->Items.push_back(Template{Ref<Object>(&t), {}});
        return t;
    }
    // World z equals the distance along the route only for a straight route that starts at the
    // origin and runs along +z. Each listed clone has to be alive, as the Ref is followed without
    // a check.
    std::vector<float> placedDistancesAlongZ() const {
        std::vector<float> out;
        for (const auto& c : line->Children) out.push_back(c.get()->position().z);
        return out;
    }

    // The raw pointers below point into this world, so they are good only while it lives and their
    // objects are not destroyed.
    World world;
    OrloLine* line = nullptr;
    std::vector<Object*> waypoints;
};

TEST(OrloLineRoute, OpenStraightTwoPointQueries) {
    Route r({{0, 0, 0}, {0, 0, 10}});
    ASSERT_FLOAT_EQ(r.line->Length(), 10.0f);
    struct Case {
        float dist;
        Vec3 expected;
    };
    const Case cases[] = {
        {5.0f, {0, 0, 5}},    // midpoint
        {0.0f, {0, 0, 0}},    // waypoint 0
        {10.0f, {0, 0, 10}},  // waypoint 1
        {11.0f, {0, 0, 1}},   // beyond the end wraps to distance 1
        {-3.0f, {0, 0, 0}},   // no wrapping below 0 on an open route
    };
    for (const Case& c : cases) EXPECT_VEC3_NEAR(r.line->GetRoutePosition(c.dist), c.expected) << c.dist;
    // Normalized input is held to 0..1 and then scaled by the length: 1.5 becomes 1 and gives
    // distance 10, while -1 becomes 0. Plain distances past the end wrap instead.
    EXPECT_VEC3_NEAR(r.line->GetRoutPositionNormalized(1.5f), r.line->GetRoutePosition(10.0f));
    EXPECT_VEC3_NEAR(r.line->GetRoutPositionNormalized(-1.0f), r.line->GetRoutePosition(0.0f));
    EXPECT_VEC3_NEAR(r.line->GetRoutePointNormalized(0.25f).position, Vec3(0, 0, 2.5f));
}

TEST(OrloLineRoute, LoopIncludesTheClosingSegment) {
    Route r({{0, 0, 0}, {0, 0, 3}, {4, 0, 3}}, true);
    // Three waypoints give four points, as the first is repeated at the end to close the loop.
    ASSERT_EQ(r.line->points.size(), 4u);
    // The distances are 0, 3, 7 and 12. A query at 9.5 therefore lies 2.5 into the closing
    // segment, which is 5 long.
    ASSERT_EQ(r.line->distances.size(), 4u);
    EXPECT_VEC3_NEAR(r.line->points[3], r.line->points[0]);
    EXPECT_FLOAT_EQ(r.line->Length(), 12.0f);  // 3 + 4 + 5
    EXPECT_VEC3_NEAR(r.line->GetRoutePosition(12.0f), Vec3(0, 0, 0));
    // Half way along the closing segment, from (4, 0, 3) back to the start.
    EXPECT_VEC3_NEAR(r.line->GetRoutePosition(9.5f), Vec3(2, 0, 1.5f));
    // A loop wraps distances below 0 too: -1 is 11, four fifths along the closing segment.
    EXPECT_VEC3_NEAR(r.line->GetRoutePosition(-1.0f), Vec3(0.8f, 0, 0.6f));
}

TEST(OrloLineRoute, SmoothedRoutePassesThroughEveryWaypoint) {
    // The waypoints do not lie on one line, so a smoothed route has to differ from the straight
    // one.
    const std::vector<Vec3> at{{0, 0, 0}, {2, 0, 4}, {-1, 1, 7}, {3, 0, 10}};
    for (bool loop : {false, true}) {
        Route r(at, loop, true);
        for (std::size_t k = 0; k < at.size(); ++k)
            EXPECT_VEC3_NEAR(r.line->GetRoutePosition(r.line->distances[k]), at[k]) << "loop " << loop << " k " << k;
        // Between waypoints the curve leaves the straight chord.
        const float mid = (r.line->distances[1] + r.line->distances[2]) / 2;
        const Vec3 onCurve = r.line->GetRoutePosition(mid);
        EXPECT_GT(glm::length(onCurve - (at[1] + at[2]) * 0.5f), 0.01f);
        // A query leaves its blend factor in i and its neighbour indices in p0n and p3n. They are
        // read straight after the query at mid, since a later query may overwrite them.
        EXPECT_VEC3_NEAR(onCurve, OrloLine::CatmullRom(at[0], at[1], at[2], at[3], r.line->i));
        // The segment from waypoint 1 to 2 has real neighbours 0 and 3 on both sides, so the open
        // route and the loop give the same indices.
        EXPECT_EQ(r.line->p0n, 0);
        EXPECT_EQ(r.line->p3n, 3);
    }
}

TEST(OrloLineRoute, EndOfAnOpenRoutePointsOnwardNotBackToTheStart) {
    // The last segment runs along +x, so its direction differs from the first segment's +z and
    // from the way back to the start.
    Route r({{0, 0, 0}, {0, 0, 5}, {5, 0, 5}});
    // A look ahead from the very end would wrap round to the start of the route; the direction has
    // to stay that of the last segment.
    const RoutePoint end = r.line->GetRoutePoint(r.line->Length());
    EXPECT_VEC3_NEAR(end.position, Vec3(5, 0, 5));
    EXPECT_VEC3_NEAR(end.direction, Vec3(1, 0, 0));
    EXPECT_VEC3_NEAR(r.line->GetRoutePoint(2.0f).direction, Vec3(0, 0, 1));
}

TEST(OrloLineRoute, ClosestPointOnTheFirstSegment) {
    const Vec3 a(0, 0, 0), b(0, 0, 10);
    // The point is projected onto the segment: (3, 0, 4) lands at z = 4. The next two project to z
    // = 14 and z = -2, outside the segment, and are held to its ends.
    EXPECT_VEC3_NEAR(OrloLine::ClosestPointOnLine(a, b, Vec3(3, 0, 4)), Vec3(0, 0, 4));
    EXPECT_VEC3_NEAR(OrloLine::ClosestPointOnLine(a, b, Vec3(1, 0, 14)), b);
    EXPECT_VEC3_NEAR(OrloLine::ClosestPointOnLine(a, b, Vec3(1, 0, -2)), a);

    Route r({a, b, {5, 0, 10}});
    Object& target = r.world.createObject("Target");
    // On the second segment (2, 0, 10) would be nearer, but the line drawn from the target ends at
    // b, the closest point of the first segment.
    target.setPosition(Vec3(2, 0, 30));
    r.line->ClosestPointTarget = Ref<Object>(&target);
    Gizmos g;
    g.color = Color{0, 0, 1, 1};
    r.line->DrawGizmos(g, false);
    // Stops the test before lines()[0] is read from an empty list.
    ASSERT_FALSE(g.lines().empty());
    EXPECT_VEC3_NEAR(g.lines()[0].from, target.position());
    EXPECT_VEC3_NEAR(g.lines()[0].to, b);
    EXPECT_EQ(g.lines()[0].color.b, 1.0f);  // the colour in effect before the route's own
}

TEST(OrloLineRoute, WaypointsSortByNameAsText) {
    World world;
    Object& o = world.createObject("Route");
    auto& line = o.addComponent<OrloLine>();
    // Created out of order, so a list left in creation order fails. Point10 comes before Point2
    // because the digits are compared one by one, 1 before 2, and not as numbers.
    for (const char* name : {"Point2", "Point10", "point15", "Point1"}) world.createObject(name, &o);
    line.AssignChildren();
    std::vector<std::string> names;
    for (const auto& w : line.Waypoints()) names.push_back(w.get()->name());
    // Case counts only between names otherwise the same.
    EXPECT_EQ(names, (std::vector<std::string>{"Point1", "Point10", "point15", "Point2"}));
    EXPECT_TRUE(line.UseChildren);
}

TEST(OrloLineRoute, CultureOrderOfNames) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Letters are ordered without regard to case first, so apple comes before Banana; between
    // names otherwise equal the lower case one comes first. An underscore sorts before a digit and
    // a digit before a letter.
    const Case cases[] = {
        {"a1", "a10", -1}, {"a10", "a2", -1}, {"apple", "Banana", -1}, {"b", "B", -1},
        {"B", "b", 1},     {"x_1", "x1", -1}, {"x9", "xa", -1},        {"same", "same", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(compareCultureText(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

// Frequency and step modes on an open straight route of length 12.
TEST(OrloLineRun, SpacingByCountOrByStep) {
    struct Case {
        bool useFrequency;
        int frequency;
        float stepSize;
        int expectFrequency;
        float expectStep;
        std::vector<float> at;
    };
    // By count, the step is the length over the frequency: 12 / 4 = 3, with clones at 0, 3, 6 and
    // 9 and none at the end. By step, the frequency is the length over the step, cut to a whole
    // number: 12 / 5 gives 2, so clones stand at 0 and 5 although 10 would still fit. A frequency
    // of -1 falls back to the step, 12 / 2 = 6. A step of -4 gives a frequency of -3, which places
    // nothing.
    const Case cases[] = {
        {true, 4, 0, 4, 3, {0, 3, 6, 9}}, {false, 3, 5, 2, 5, {0, 5}}, {true, -1, 2, 6, 2, {0, 2, 4, 6, 8, 10}},
        {true, 0, 0, 0, 0, {}},     // neither given: nothing placed
        {false, 3, 0, 3, 0, {}},    // a step of 0: nothing placed
        {false, 3, 20, 0, 20, {}},  // a route shorter than the step
        {false, 3, -4, -3, -4, {}},
    };
    for (const Case& c : cases) {
        // Run overwrites Frequency and StepSize, so each case starts from a new route.
        Route r({{0, 0, 0}, {0, 0, 12}});
        r.addTemplate("Gem");
        r.line->UseFrequency = c.useFrequency;
        r.line->Frequency = c.frequency;
        r.line->StepSize = c.stepSize;
        r.line->Run();
        EXPECT_EQ(r.line->Frequency, c.expectFrequency) << c.frequency << "/" << c.stepSize;
        EXPECT_FLOAT_EQ(r.line->StepSize, c.expectStep) << c.frequency << "/" << c.stepSize;
        EXPECT_EQ(r.placedDistancesAlongZ(), c.at) << c.frequency << "/" << c.stepSize;
    }
}

TEST(OrloLineRun, PlacesClonesUnderTheRouteWithoutTakingThemForWaypoints) {
    Route r({{0, 0, 0}, {0, 0, 12}});
    Object& gem = r.addTemplate("Gem");
    // No ParentTarget is set, so the clones become children of the route itself, next to its
    // waypoints.
    r.line->Frequency = 4;
    r.line->Run();
    ASSERT_EQ(r.line->Children.size(), 4u);
    for (const auto& c : r.line->Children) {
        Object* o = c.get();
        EXPECT_EQ(o->parent(), &r.line->object());
        EXPECT_EQ(o->name(), gem.name());
        EXPECT_TRUE(o->activeInHierarchy());
        // LookForward off: the template's rotation.
        EXPECT_QUAT_SAME_ROTATION(o->rotation(), gem.rotation());
    }
    // The route is still its two waypoints, as the next drawing sees it, and
    // a second run spaces by it.
    Gizmos g;
    r.line->DrawGizmos(g, false);
    // The route has six children by now, two waypoints and four clones. Counting the clones as
    // waypoints would change the length and with it the spacing of the next run.
    EXPECT_EQ(r.line->numPoints(), 2);
    EXPECT_FLOAT_EQ(r.line->Length(), 12.0f);
    r.line->Run();
    EXPECT_EQ(r.placedDistancesAlongZ(), (std::vector<float>{0, 3, 6, 9}));
}

TEST(OrloLineRun, ASecondRunReplacesTheFirstsObjects) {
    Route r({{0, 0, 0}, {0, 0, 12}});
    r.addTemplate("Gem");
    Object& holder = r.world.createObject("Holder");
    r.line->ParentTarget = Ref<Object>(&holder);
    r.line->Frequency = 3;
    r.line->Run();
    ASSERT_EQ(holder.childCount(), 3u);
    // A copy of the list, because the next run replaces the contents of Children.
    std::vector<Ref<Object>> first = r.line->Children;
    // One deleted by hand in between is skipped.
    r.world.destroyImmediate(*first[1].get());

    // In play the old ones go at the end of the frame.
    r.line->Run();
    // first[1] is left out here: it was deleted above, so its Ref is null and must not be
    // followed.
    EXPECT_TRUE(first[0].get()->isDestroyPending());
    EXPECT_TRUE(first[2].get()->isDestroyPending());
    stepFrames(r.world, 1);
    EXPECT_FALSE(first[0].get());
    EXPECT_FALSE(first[2].get());
    EXPECT_EQ(holder.childCount(), 3u);
    EXPECT_EQ(r.line->Children.size(), 3u);

    // While the scene is edited they go at once.
    r.world.app().isPlaying = false;
    first = r.line->Children;
    r.line->Run();
    for (const auto& f : first) EXPECT_FALSE(f.get());
    // No frame has run since, so the old clones must have been removed within Run itself for the
    // count to be 3 already.
    EXPECT_EQ(holder.childCount(), 3u);
}

TEST(OrloLineRun, ADuplicatedRouteKeepsOnlyTheCopiesMadeWithIt) {
    Route r({{0, 0, 0}, {0, 0, 12}});
    r.addTemplate("Gem");
    r.line->Frequency = 2;
    r.line->Run();  // under the route: copied with it
    // Cloning the route copies the objects below it too, and the copy's Children has to point to
    // the copied clones, not to the originals.
    Object& inside = r.world.clone(r.line->object());
    const auto* copy = inside.getComponent<OrloLine>();
    ASSERT_EQ(copy->Children.size(), 2u);
    for (const auto& c : copy->Children) EXPECT_EQ(c.get()->parent(), &inside);

    Object& holder = r.world.createObject("Holder");
    r.line->ParentTarget = Ref<Object>(&holder);
    r.line->Run();  // elsewhere: the duplicate's run must leave them alone
    auto* outside = r.world.clone(r.line->object()).getComponent<OrloLine>();
    // The clones under the holder are not copied with the route. Were they still listed in the
    // duplicate, its next run would remove objects that belong to the original.
    EXPECT_TRUE(outside->Children.empty());
    outside->Run();
    // Two clones from the original and two from the duplicate.
    EXPECT_EQ(holder.childCount(), 4u);
    for (const auto& c : r.line->Children) EXPECT_TRUE(c.get());
}

TEST(OrloLineRun, LookForwardOffsetAndVarianceInTheClonesFrame) {
    Route r({{0, 0, 0}, {10, 0, 0}});
    r.addTemplate("Post");
    // Turns each clone to face along the route, here +x. Its right is then the world's -z, so the
    // offset of 1 moves it to z = -1.
    r.line->Frequency = 2;
    r.line->LookForward = true;
    r.line->posOffset = Vec3(1, 0, 0);  // the clone's right, after it turned to +x
    r.line->Run();
    ASSERT_EQ(r.line->Children.size(), 2u);
    Object* first = r.line->Children[0].get();
    EXPECT_VEC3_NEAR(first->forward(), Vec3(1, 0, 0));
    EXPECT_VEC3_NEAR(first->position(), Vec3(0, 0, -1));
    EXPECT_VEC3_NEAR(r.line->Children[1].get()->position(), Vec3(5, 0, -1));

    // The variance stays inside its bounds, along the clone's axes.
    r.line->posOffset = Vec3(0.0f);
    // Variance on the clone's z alone, so positions may shift along the route but not sideways.
    r.line->randomPosVariance = Vec3(0, 0, 0.5f);
    // Eight clones over a length of 10 stand 1.25 apart, the spacing that the loop below
    // subtracts.
    r.line->Frequency = 8;
    r.line->Run();
    bool moved = false;
    for (std::size_t j = 0; j < r.line->Children.size(); ++j) {
        const Vec3 p = r.line->Children[j].get()->position();
        const float shift = p.x - 1.25f * static_cast<float>(j);  // the clone's z is the world's x
        EXPECT_NEAR(p.z, 0.0f, 1e-5f);
        EXPECT_LE(std::fabs(shift), 0.5f + 1e-4f);
        moved = moved || std::fabs(shift) > 1e-3f;
    }
    // With no variance applied at all the bounds above would still hold, so at least one clone has
    // to have moved.
    EXPECT_TRUE(moved);
}

TEST(OrloLineRun, AnEmptyTemplateEndsTheRunAndItsObjectsStayListed) {
    Route r({{0, 0, 0}, {0, 0, 12}});
    // This template refers to no object, so there is nothing to clone.
    r.line->Items.push_back(Template{});
    r.line->Frequency = 4;
    r.line->Run();
    EXPECT_TRUE(r.line->Children.empty());
    // The step is worked out, 12 / 4 = 3, even though nothing could be placed.
    EXPECT_FLOAT_EQ(r.line->StepSize, 3.0f);

    r.line->Items.clear();
    r.line->Run();  // no templates: only the removal
    EXPECT_TRUE(r.line->Children.empty());
}

TEST(OrloLineLifecycle, SwitchesItselfOffInPlayAndKeepsRunningWhileEdited) {
    for (bool playing : {true, false}) {
        Route r({{0, 0, 0}, {0, 0, 4}});
        // Set before the first frame, because it is within that frame that the route decides
        // whether to switch itself off.
        r.world.app().isPlaying = playing;
        stepFrames(r.world, 1);
        EXPECT_EQ(r.line->enabled(), !playing);
    }
}

TEST(OrloLineLifecycle, LiveUpdateRunsAgainOnlyWhenTheRouteChanged) {
    Route r({{0, 0, 0}, {0, 0, 12}});
    r.addTemplate("Gem");
    r.line->Frequency = 2;
    r.line->Run();
    const std::vector<Ref<Object>> saved = r.line->Children;

    r.line->UpdateLive();  // the first look only takes note
    r.line->UpdateLive();
    EXPECT_TRUE(saved[0].get());
    // The Refs are compared, not just their number, so clones replaced by equal ones would fail.
    EXPECT_EQ(r.line->Children, saved);

    // The length becomes 20, and with a frequency of 2 the step becomes 10.
    r.waypoints[1]->setPosition(Vec3(0, 0, 20));
    r.line->UpdateLive();
    EXPECT_EQ(r.placedDistancesAlongZ(), (std::vector<float>{0, 10}));

    r.line->UpdateInRealTime = false;
    // With live updates off the move is ignored; a new run would have put the clones at 0 and 20.
    r.waypoints[1]->setPosition(Vec3(0, 0, 40));
    r.line->UpdateLive();
    EXPECT_EQ(r.placedDistancesAlongZ(), (std::vector<float>{0, 10}));
}

TEST(OrloLineGizmos, LinesAndColours) {
    struct Case {
        bool loop, smooth, selected;
        std::size_t lines;
    };
    // Three waypoints make two straight segments, and closing the loop adds a third. A count of 0
    // marks the smoothed case, which is checked against a lower bound instead.
    const Case cases[] = {
        {false, false, false, 2},
        {true, false, false, 3},
        {false, true, true, 0},  // counted below: about one per substep
    };
    for (const Case& c : cases) {
        Route r({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, c.loop, c.smooth);
        r.line->editorVisualisationSubsteps = 20;
        Gizmos g;
        r.line->DrawGizmos(g, c.selected);
        if (c.lines)
            EXPECT_EQ(g.lines().size(), c.lines);
        else
            EXPECT_GE(g.lines().size(), 18u);
        // Selected routes are drawn in opaque yellow, others in half transparent yellow. Green and
        // alpha differ between the two, so checking those is enough to tell them apart.
        const Color want = c.selected ? Color{1, 235.0f / 255, 4.0f / 255, 1} : Color{1, 1, 0, 0.5f};
        for (const auto& l : g.lines()) {
            EXPECT_EQ(l.color.g, want.g);
            EXPECT_EQ(l.color.a, want.a);
        }
        EXPECT_EQ(r.line->waypointList.circuit, r.line);
    }
    // One waypoint: no route to draw; no substeps: one step per length.
    Route single({{0, 0, 0}});
    Gizmos none;
    single.line->DrawGizmos(none, false);
    EXPECT_TRUE(none.lines().empty());
    Route coarse({{0, 0, 0}, {0, 0, 10}}, false, true);
    coarse.line->editorVisualisationSubsteps = 0;
    Gizmos few;
    coarse.line->DrawGizmos(few, false);
    EXPECT_EQ(few.lines().size(), 1u);
}

TEST(OrloLineCache, MissingWaypointsAreLeftOutAndAQueryBuildsTheCacheItNeeds) {
    Route r({{0, 0, 0}, {0, 0, 4}, {3, 0, 4}});
    // An empty entry between the first two waypoints, as a deleted waypoint would leave.
    r.line->waypointList.items.insert(r.line->waypointList.items.begin() + 1, Ref<Object>());
    r.line->CachePositionsAndDistances();
    EXPECT_EQ(r.line->points.size(), r.line->distances.size());
    // The gap is skipped and its neighbours are joined directly: 4 + 3 = 7. Distance 5.5 is then
    // 1.5 into the second segment.
    EXPECT_FLOAT_EQ(r.line->Length(), 7.0f);
    EXPECT_VEC3_NEAR(r.line->GetRoutePosition(5.5f), Vec3(1.5f, 0, 4));

    // As after a load: points saved, distances not.
    r.line->distances.clear();
    // The query has to come before Length here, since it is the query that rebuilds the distances.
    EXPECT_VEC3_NEAR(r.line->GetRoutePosition(2.0f), Vec3(0, 0, 2));
    EXPECT_FLOAT_EQ(r.line->Length(), 7.0f);

    // All waypoints in one place: every query gives that place.
    Route still({{1, 2, 3}, {1, 2, 3}}, true, true);
    EXPECT_VEC3_NEAR(still.line->GetRoutePosition(5.0f), Vec3(1, 2, 3));
    // A route of no length has no direction; the result has to be a zero vector, not the outcome
    // of a division by zero.
    EXPECT_VEC3_NEAR(still.line->GetRoutePoint(0.0f).direction, Vec3(0.0f));
}

TEST(OrloLineScene, RunStraightAfterLoadingSpacesByTheRouteAndSavesOnlySettings) {
    // The scene text names the component by its type, so the type has to be registered before the
    // load.
    Registry::global().add<OrloLine>();
    SceneWorld s;
    // B is listed before A, but the waypoints are sorted by name, so the route runs from A at the
    // origin to B at z = 12.
    s.load(R"({"name": "route", "objects": [
        {"name": "Gem", "template": true},
        {"name": "Placed"},
        {"name": "Route", "components": [{"type": "OrloLine", "fields": {
            "smoothRoute": false, "Frequency": 4, "ParentTarget": "Placed", "Items": ["Gem"]}}],
         "children": [{"name": "B", "position": [0, 0, 12]}, {"name": "A"}]}]})");
    auto& line = s.component<OrloLine>("Route");
    // Loading builds no distances, so the length is 0 until Run builds the cache it needs.
    EXPECT_FLOAT_EQ(line.Length(), 0.0f);
    line.Run();
    EXPECT_FLOAT_EQ(line.StepSize, 3.0f);
    ASSERT_EQ(line.Children.size(), 4u);
    EXPECT_EQ(s.world.find("Placed")->childCount(), 4u);
    // The fourth clone stands at 3 * 3 = 9; a route running from B to A would put it at 3.
    EXPECT_VEC3_NEAR(line.Children[3].get()->position(), Vec3(0, 0, 9));

    // Runtime fields are never read from a file.
    const auto problems = s.problems(R"({"name": "route", "objects": [
        {"name": "Route", "components": [{"type": "OrloLine", "fields": {"distances": [0, 1]}}]}]})");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("distances"), std::string::npos) << problems[0];
    const auto bad = s.problems(R"({"name": "route", "objects": [
        {"name": "Route", "components": [{"type": "OrloLine", "fields": {"waypointList": {"items": [3]}}}]}]})");
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_NE(bad[0].find("waypointList"), std::string::npos) << bad[0];
    // The message has to name the inner field as well as the outer one, so that a nested mistake
    // can be found.
    EXPECT_NE(bad[0].find("items"), std::string::npos) << bad[0];
}

}  // namespace
}  // namespace throng::test
