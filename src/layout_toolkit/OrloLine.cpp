/*
 * Turns an object's children into a measured route, finds the place at a given distance along it,
 * and spreads cloned templates over it. AssignChildren gathers the waypoints and
 * CachePositionsAndDistances turns them into the points and distances that the queries, the gizmo
 * drawing and Run read, so the two are called in that order. Run then asks GetRoutePoint for the
 * place of each copy. Outside play, every frame goes through UpdateLive, which rebuilds the cache
 * and calls Run when the layout key has changed; gizmo drawing rebuilds the same cache for itself.
 */
#include "layout_toolkit/OrloLine.h"

#include <algorithm>
#include <cmath>

#include "platform/core/TextCompare.h"
#include "platform/core/World.h"
#include "platform/debug/Gizmos.h"

using namespace throng;

// Must stay a strict ordering for std::sort: equal names compare false both ways round.
bool TransformNameComparer::operator()(const Object* a, const Object* b) const {
    return compareCultureText(a->name(), b->name()) < 0;
}

void OrloLine::describe(Table<OrloLine>& t) {
    t.runInEditor();
    t.setting("waypointList", &OrloLine::waypointList);
    t.setting("smoothRoute", &OrloLine::smoothRoute).tooltip("If the line is straight or smooth/curved.");
    t.setting("points", &OrloLine::points);
    t.state("distances", &OrloLine::distances);
    t.setting("Loop", &OrloLine::Loop).tooltip("Loops the shape or not.");
    t.state("UseChildren", &OrloLine::UseChildren);
    t.setting("editorVisualisationSubsteps", &OrloLine::editorVisualisationSubsteps)
        .tooltip("How smooth the line is based on math calculations (higher number = more smooth).");
    t.state("p0n", &OrloLine::p0n);
    t.state("p1n", &OrloLine::p1n);
    t.state("p2n", &OrloLine::p2n);
    t.state("p3n", &OrloLine::p3n);
    t.state("i", &OrloLine::i);
    t.state("P0", &OrloLine::P0);
    t.state("P1", &OrloLine::P1);
    t.state("P2", &OrloLine::P2);
    t.state("P3", &OrloLine::P3);
    t.setting("ParentTarget", &OrloLine::ParentTarget).tooltip("The parent of the created objects.");
    t.setting("UseFrequency", &OrloLine::UseFrequency).tooltip("Tick this if you want to set your total number.");
    // Zero or less is a meaningful value here: Run then derives the count from StepSize, even with
    // UseFrequency set.
    t.setting("Frequency", &OrloLine::Frequency)
        .tooltip("The total number of objects spread evenly.")
        .range(-1.0f, 1000.0f);
    t.setting("StepSize", &OrloLine::StepSize)
        .tooltip("The distances between objects along the line. Untick UseFrequency to set this manually.")
        .range(0.0f, 100.0f);
    t.setting("LookForward", &OrloLine::LookForward).tooltip("Check this to set objects to look along the line.");
    t.setting("posOffset", &OrloLine::posOffset).tooltip("The positional offset.");
    t.setting("randomPosVariance", &OrloLine::randomPosVariance).tooltip("Randomized positional variance.");
    t.setting("Items", &OrloLine::Items).tooltip("The Prefabs you wish to create.");
    t.setting("Children", &OrloLine::Children);
    t.setting("UpdateInRealTime", &OrloLine::UpdateInRealTime)
        .tooltip("Run automatically. (Right-click the script name to Run manually)");
    t.setting("ClosestPointTarget", &OrloLine::ClosestPointTarget);
    t.command("Run", &OrloLine::Run);
    t.operation("AssignChildren", &OrloLine::AssignChildren);
    t.operation("CachePositionsAndDistances", &OrloLine::CachePositionsAndDistances);
}

void OrloLine::onStart() {
    // A layout tool only: the level plays with what it placed.
    if (world().app().isPlaying) setEnabled(false);
}

void OrloLine::onFrame() {
    if (!world().app().isPlaying) UpdateLive();
}

void OrloLine::onDrawGizmos(Gizmos& g) { DrawGizmos(g, false); }
// The selected route again, over the plain drawing, in the selection colour.
void OrloLine::onDrawGizmosSelected(Gizmos& g) { DrawGizmos(g, true); }

Vec3 OrloLine::RandomPosVariance() {
    // Drawn into locals one by one because C++ leaves the evaluation order of constructor
    // arguments open; this fixes which draw goes to which axis.
    Random& r = world().random();
    const float x = r.range(-randomPosVariance.x, randomPosVariance.x);
    const float y = r.range(-randomPosVariance.y, randomPosVariance.y);
    const float z = r.range(-randomPosVariance.z, randomPosVariance.z);
    return Vec3(x, y, z);
}

void OrloLine::AssignChildren() {
    std::vector<Object*> found;
    found.reserve(object().childCount());
    for (Object* c : object().children()) {
        // The copies a run put under this object, and objects on their way
        // out, are not part of the route.
        if (c->isDestroyPending()) continue;
        const bool placed =
            std::any_of(Children.begin(), Children.end(), [c](const Ref<Object>& p) { return p.get() == c; });
        if (!placed) found.push_back(c);
    }
    // std::sort keeps no order among equals, so waypoints need distinct names for a predictable
    // route.
    std::sort(found.begin(), found.end(), TransformNameComparer{});
    std::vector<Ref<Object>> items;
    items.reserve(found.size());
    for (Object* o : found) items.emplace_back(o);
    // The list is replaced as a whole, so entries put into it by other means last only until the
    // next call.
    waypointList.items = std::move(items);
    UseChildren = true;
}

void OrloLine::CachePositionsAndDistances() {
    // Missing waypoints (destroyed, or empty in the file) are left out, so
    // `points` and `distances` stay in step and the route joins the present
    // neighbours directly.
    std::vector<Vec3> present;
    present.reserve(waypointList.items.size());
    for (const Ref<Object>& w : waypointList.items)
        if (Object* o = w.get()) present.push_back(o->position());
    const std::size_t n = present.size();
    // A loop gets one more entry, the first waypoint again, whose distance is the full length.
    // Waypoints at x = 0, 3 and 7 give distances 0, 3, 7 when open and 0, 3, 7, 14 when looping.
    const std::size_t m = n == 0 ? 0 : (Loop ? n + 1 : n);
    points.clear();
    points.reserve(m);
    distances.assign(m, 0.0f);
    float sum = 0.0f;
    for (std::size_t k = 0; k < m; ++k) {
        const Vec3& a = present[k % n];
        const Vec3& b = present[(k + 1) % n];
        points.push_back(a);
        distances[k] = sum;
        sum += glm::distance(a, b);
    }
}

int OrloLine::cachedCount() const {
    // Leaves out the repeated first waypoint of a loop, so the result can serve as the modulus for
    // waypoint indices.
    const int m = static_cast<int>(distances.size());
    return Loop && m > 0 ? m - 1 : m;
}

void OrloLine::ensureCache() {
    // Tests only that a cache exists, not that it is current: after moving waypoints, call
    // CachePositionsAndDistances before querying. Without waypoints the cache stays empty, so
    // callers still have to handle a count of zero.
    if (!distances.empty() && distances.size() == points.size()) return;
    AssignChildren();
    CachePositionsAndDistances();
}

Vec3 OrloLine::GetRoutePosition(float dist) {
    ensureCache();
    const int n = cachedCount();
    if (n == 0) return Vec3(0.0f);
    // On a loop the distance is taken modulo the length: with length 10, 12 becomes 2, -1 becomes
    // 9 and 10 becomes 0. An open route wraps only beyond its end, so exactly 10 stays at the last
    // waypoint.
    const float length = Length();
    // A route of no length has one place: its first waypoint.
    if (length <= 0.0f)
        dist = 0.0f;
    else if (Loop || dist > length)
        dist = std::clamp(dist - std::floor(dist / length) * length, 0.0f, length);

    const int m = static_cast<int>(distances.size());
    // Finds the first waypoint at or beyond dist; the segment runs to it from the one before. With
    // distances 0, 4, 10 and dist 7, k is 2, p1n is 1 and i is (7 - 4) / (10 - 4) = 0.5.
    int k = m - 1;
    for (int j = 0; j < m; ++j) {
        if (!(distances[static_cast<std::size_t>(j)] < dist)) {
            k = j;
            break;
        }
    }
    // For k = 0 this wraps to the last waypoint. With distances 0, 4, 10 and dist 0, i becomes (0
    // - 10) / (0 - 10) = 1, which is still the first waypoint.
    p1n = (k - 1 + n) % n;
    p2n = k;
    i = vec::inverseLerp(distances[static_cast<std::size_t>(p1n)], distances[static_cast<std::size_t>(p2n)], dist);
    if (!smoothRoute) return vec::lerp(points[static_cast<std::size_t>(p1n)], points[static_cast<std::size_t>(p2n)], i);

    if (Loop) {
        p0n = (k - 2 + n) % n;
        p3n = (k + 1) % n;
        // On the closing segment k is n, the repeated first waypoint. The parameter i needed that
        // entry's distance, so the index is folded back to 0 only now.
        p2n = k % n;
    } else {
        // An open route has no neighbour beyond its ends, so the end waypoint doubles as the outer
        // control point: for k = 1 both p0n and p1n are 0.
        p0n = std::clamp(k - 2, 0, n - 1);
        p3n = std::clamp(k + 1, 0, n - 1);
        p2n = k;
    }
    P0 = points[static_cast<std::size_t>(p0n)];
    P1 = points[static_cast<std::size_t>(p1n)];
    P2 = points[static_cast<std::size_t>(p2n)];
    P3 = points[static_cast<std::size_t>(p3n)];
    return CatmullRom(P0, P1, P2, P3, i);
}

RoutePoint OrloLine::GetRoutePoint(float dist) {
    // Each of the three queries overwrites p0n to p3n, i and P0 to P3, which are left describing
    // the point behind. The first one also builds a missing cache before Length is read.
    const Vec3 position = GetRoutePosition(dist);
    const Vec3 ahead = GetRoutePosition(dist + 0.01f);
    const Vec3 behind = GetRoutePosition(dist - 0.01f);
    Vec3 delta = ahead - position;
    // At the end of an open route the point ahead wraps to the start, so the
    // direction is taken backwards.
    if (!Loop && dist >= Length()) delta = position - behind;
    return RoutePoint(position, vec::normalized(delta));
}

Vec3 OrloLine::GetRoutPositionNormalized(float normDist) {
    // Needed before Length, which is 0 while the cache is empty and would send every input to the
    // first waypoint.
    ensureCache();
    return GetRoutePosition(vec::clamp01(normDist) * Length());
}

RoutePoint OrloLine::GetRoutePointNormalized(float normDist) {
    ensureCache();
    return GetRoutePoint(vec::clamp01(normDist) * Length());
}

// The curve passes through p1 at i = 0 and p2 at i = 1; p0 and p3 only shape the tangents. On one
// axis, 0, 0, 1, 1 at i = 0.5 sums to 0.5 + 0.75 - 0.25 = 1, and half of that is 0.5.
Vec3 OrloLine::CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float i) {
    Vec3 sum = 2.0f * p1 + (p2 - p0) * i;
    sum += (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * i * i;
    sum += (3.0f * p1 - p0 - 3.0f * p2 + p3) * i * i * i;
    return 0.5f * sum;
}

Vec3 OrloLine::ClosestPointOnLine(const Vec3& vA, const Vec3& vB, const Vec3& vPoint) {
    const Vec3 dir = vec::normalized(vB - vA);
    // As dir has unit length, t is a distance from vA. From (0,0,0) to (4,0,0), the point (3,2,0)
    // gives t = 3 and the result (3,0,0); (6,2,0) gives t = 6 and is held at vB.
    const float t = glm::dot(dir, vPoint - vA);
    if (t <= 0.0f) return vA;
    if (t >= glm::distance(vA, vB)) return vB;
    return vA + dir * t;
}

void OrloLine::DrawGizmos(Gizmos& g, bool selected) {
    // Against the cache as it stands, before this drawing rebuilds it; with
    // fewer than two cached points there is no first segment to draw to.
    if (Object* target = ClosestPointTarget.get(); target && points.size() >= 2)
        g.line(target->position(), ClosestPointOnLine(points[0], points[1], target->position()));

    waypointList.circuit = this;
    AssignChildren();
    if (numPoints() < 2) return;
    CachePositionsAndDistances();
    const int n = cachedCount();
    if (n < 2) return;

    g.color = selected ? Color{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f} : Color{1.0f, 1.0f, 0.0f, 0.5f};
    const Vec3 start = points[0];
    Vec3 previous = start;
    if (smoothRoute) {
        const float length = Length();
        // At least one step per route length, and never a step too small to
        // move d on.
        const float step = length / std::max(editorVisualisationSubsteps, 1.0f);
        for (float d = 0.0f; d < length;) {
            // Samples one unit ahead of d. Past the end of an open route the query wraps to the
            // start, so the check below keeps a line from being drawn back across the scene.
            const Vec3 p = GetRoutePosition(d + 1.0f);
            if (Loop || d + 1.0f <= length) g.line(previous, p);
            previous = p;
            const float next = d + step;
            if (!(next > d)) break;
            d = next;
        }
        if (Loop) g.line(previous, start);
    } else {
        // A loop has as many segments as waypoints, the last one returning to point 0 through the
        // modulo; an open route has one fewer.
        const int last = Loop ? n : n - 1;
        for (int k = 0; k < last; ++k) {
            const Vec3& p = points[static_cast<std::size_t>((k + 1) % n)];
            g.line(previous, p);
            previous = p;
        }
    }
}

void OrloLine::Run() {
    // The copies of the last run go first; those deleted by hand since are
    // skipped.
    const bool playing = world().app().isPlaying;
    for (const Ref<Object>& c : Children) {
        Object* o = c.get();
        if (!o || o->isDestroyPending()) continue;
        if (playing)
            world().destroy(*o);
        else
            world().destroyImmediate(*o);
    }
    // From here on, a copy still awaiting destruction is kept out of the route only by the
    // isDestroyPending check in AssignChildren.
    Children.clear();

    Object* parent = ParentTarget.get();
    if (!parent) parent = &object();
    // Comes after the removal, so running with no templates clears the old layout.
    if (Items.empty()) return;

    // The spacing comes from the route as it stands now, even straight
    // after a load, before any gizmo drawing built the cache.
    AssignChildren();
    CachePositionsAndDistances();
    const float length = Length();
    if (Frequency > 0 && UseFrequency) {
        // The count rules and the spacing follows: length 12 with Frequency 3 gives 4, placing
        // copies at 0, 4 and 8. The end stays free, so a loop gets no second copy at its start.
        StepSize = length / static_cast<float>(Frequency);
    } else if (Frequency <= 0 && StepSize <= 0.0f) {
        return;
    } else {
        if (StepSize == 0.0f) return;
        // The spacing rules and the count follows: length 10 with StepSize 3 gives 3 copies, at 0,
        // 3 and 6. The clamp keeps the value within int32_t, as converting a float outside that
        // range is undefined. A negative step gives a count below 1, which ends the run.
        const float count = std::trunc(length / StepSize);
        Frequency = static_cast<int32_t>(std::clamp(count, -2147483520.0f, 2147483520.0f));
    }
    if (Frequency < 1) return;

    Random& random = world().random();
    for (int32_t j = 0; j < Frequency; ++j) {
        const int pick = random.range(0, static_cast<int>(Items.size()));
        Object* source = Items[static_cast<std::size_t>(pick)].get();
        // An empty template entry ends the run; what was placed stays listed.
        if (!source) return;
        Object& copy = world().clone(*source);
        copy.setPosition(source->position());
        copy.setRotation(source->rotation());

        const RoutePoint at = GetRoutePoint(StepSize * static_cast<float>(j));
        copy.setPosition(at.position);
        if (LookForward) copy.setRotation(vec::lookRotation(at.direction, Vec3(0, 1, 0)));
        // Position and rotation must be set first: both offsets are taken in the copy's own frame,
        // so with LookForward they turn with the route.
        copy.setPosition(copy.transformPoint(posOffset));
        copy.setPosition(copy.transformPoint(RandomPosVariance()));
        // Parented last, keeping the world placement, so the parent's own transform does not shift
        // the copy.
        copy.setParent(parent, true);
        // Besides serving the next removal, this entry is how AssignChildren tells a copy under
        // this object from a waypoint.
        Children.emplace_back(&copy);
    }
}

// Flattens the cached points and the layout settings into one list, so a single comparison detects
// a change. Two waypoints give 6 + 13 = 19 floats. Items enters by its size alone, so exchanging
// one template for another leaves the key equal.
std::vector<float> OrloLine::layoutKey() const {
    std::vector<float> key;
    key.reserve(points.size() * 3 + 16);
    for (const Vec3& p : points) key.insert(key.end(), {p.x, p.y, p.z});
    key.insert(key.end(), {smoothRoute ? 1.0f : 0.0f, Loop ? 1.0f : 0.0f, UseFrequency ? 1.0f : 0.0f,
                           static_cast<float>(Frequency), StepSize, LookForward ? 1.0f : 0.0f, posOffset.x, posOffset.y,
                           posOffset.z, randomPosVariance.x, randomPosVariance.y, randomPosVariance.z,
                           static_cast<float>(Items.size())});
    return key;
}

void OrloLine::UpdateLive() {
    // Leaves liveKey_ as it was, so changes made while this is off are noticed once it is on
    // again.
    if (!UpdateInRealTime) return;
    // The key reads the cached points, so moved, added or renamed waypoints must reach the cache
    // first.
    AssignChildren();
    CachePositionsAndDistances();
    std::vector<float> key = layoutKey();
    if (liveSeen_ && key != liveKey_) {
        Run();
        // Run may have derived Frequency or StepSize; that is no new change.
        key = layoutKey();
    }
    liveSeen_ = true;
    liveKey_ = std::move(key);
}
