#pragma once
// Places copies of template objects along a route that the object's direct
// children mark, taken in the order of their names. The route is cached (the
// waypoints' positions and the distance along the route at each), answers
// position and direction queries along straight segments or a Catmull-Rom
// curve, open or looping, and is drawn as gizmo lines while the scene is
// edited. Its "Run" command lays the copies out at even spacing; they are
// ordinary scene objects, listed in `Children` so the next "Run" removes
// them. It is a designer's tool: in play it switches itself off before the
// first frame.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Table.h"

namespace throng {
class Gizmos;
}

class OrloLine;

// The waypoints of a route, in route order. `circuit` points back at the
// route that owns the list; it is set at every gizmo drawing and not saved.
struct WaypointList {
    OrloLine* circuit = nullptr;
    std::vector<throng::Ref<throng::Object>> items;
};

// A place on the route and the route's direction there (unit length, or zero
// where the route has no extent).
struct RoutePoint {
    RoutePoint(const throng::Vec3& position, const throng::Vec3& direction)
        : position(position), direction(direction) {}
    throng::Vec3 position;
    throng::Vec3 direction;
};

// The objects a run placed. A copy of the route (a duplicated object) keeps
// only those copied with it: the original's copies elsewhere stay the
// original's, so running the duplicate never removes them.
struct PlacedObjects : std::vector<throng::Ref<throng::Object>> {
    using std::vector<throng::Ref<throng::Object>>::vector;
};

// Orders waypoints by their names as text under the culture's rules, so a
// waypoint named with 10 comes before one named with 2.
struct TransformNameComparer {
    bool operator()(const throng::Object* a, const throng::Object* b) const;
};

class OrloLine : public throng::Component {
    THRONG_COMPONENT(OrloLine)
public:
    WaypointList waypointList;
    bool smoothRoute = true;
    // Route cache: the waypoints' world positions (the first repeated at the
    // end of a looping route) and the route distance at each.
    std::vector<throng::Vec3> points;
    std::vector<float> distances;
    bool Loop = false;
    bool UseChildren = true;
    float editorVisualisationSubsteps = 1000.0f;
    // What the last position query evaluated: indices into `points`, the
    // parameter between p1n and p2n and the curve's control points.
    int32_t p0n = 0, p1n = 0, p2n = 0, p3n = 0;
    float i = 0.0f;
    throng::Vec3 P0{0.0f}, P1{0.0f}, P2{0.0f}, P3{0.0f};
    // Where "Run" puts its copies; empty: under this object (they are never
    // taken for waypoints, see AssignChildren).
    throng::Ref<throng::Object> ParentTarget;
    bool UseFrequency = true;
    int32_t Frequency = 3;
    float StepSize = 0.0f;
    bool LookForward = false;
    throng::Vec3 posOffset{0.0f};
    throng::Vec3 randomPosVariance{0.0f};
    std::vector<throng::Template> Items;
    PlacedObjects Children;
    bool UpdateInRealTime = true;
    throng::Ref<throng::Object> ClosestPointTarget;

    static void describe(throng::Table<OrloLine>& t);

    // ---- properties
    int numPoints() const { return static_cast<int>(waypointList.items.size()); }
    const std::vector<throng::Ref<throng::Object>>& Waypoints() const { return waypointList.items; }
    float Length() const { return distances.empty() ? 0.0f : distances.back(); }
    OrloLine& circuit() { return *this; }
    // A fresh random offset on every read: x, y and z each drawn from
    // [-randomPosVariance, +randomPosVariance], in that order.
    throng::Vec3 RandomPosVariance();

    // ---- operations
    void Run();
    void AssignChildren();
    void CachePositionsAndDistances();
    throng::Vec3 GetRoutePosition(float dist);
    RoutePoint GetRoutePoint(float dist);
    throng::Vec3 GetRoutPositionNormalized(float normDist);
    RoutePoint GetRoutePointNormalized(float normDist);
    static throng::Vec3 CatmullRom(const throng::Vec3& p0, const throng::Vec3& p1, const throng::Vec3& p2,
                                   const throng::Vec3& p3, float i);
    static throng::Vec3 ClosestPointOnLine(const throng::Vec3& vA, const throng::Vec3& vB, const throng::Vec3& vPoint);
    // Draws the route into `g`; a selected route is drawn a second time, in
    // the selection colour.
    void DrawGizmos(throng::Gizmos& g, bool selected);

    // What an edit-mode frame does with UpdateInRealTime set: when the route
    // or a layout setting changed since the last look, "Run" again. The
    // first look after a load only takes note, so opening a scene keeps the
    // copies it was saved with.
    void UpdateLive();

protected:
    void onStart() override;
    void onFrame() override;
    void onDrawGizmos(throng::Gizmos& g) override;
    void onDrawGizmosSelected(throng::Gizmos& g) override;

private:
    // The number of waypoints the cache holds (missing ones are left out).
    int cachedCount() const;
    // A query made before the cache exists builds it first.
    void ensureCache();
    std::vector<float> layoutKey() const;

    std::vector<float> liveKey_;
    bool liveSeen_ = false;
};

template <>
struct throng::FieldCodec<WaypointList> {
    static std::string typeName() { return "{\"items\": list of object references}"; }
    static Json dump(const WaypointList& v, const DumpContext& d) {
        Json j = Json::object();
        j["items"] = FieldCodec<std::vector<Ref<Object>>>::dump(v.items, d);
        return j;
    }
    static void load(WaypointList& v, const Json& j, LoadContext& ctx) {
        if (!j.is_object() || (j.size() == 1 && !j.contains("items")) || j.size() > 1)
            throw FieldError("expected {\"items\": [...]}, got " + detail::jsonKind(j));
        v.items.clear();
        if (j.contains("items")) {
            try {
                FieldCodec<std::vector<Ref<Object>>>::load(v.items, j["items"], ctx);
            } catch (const FieldError& e) {
                throw FieldError(std::string("items: ") + e.what());
            }
        }
    }
    static void copy(WaypointList& d, const WaypointList& s, const CloneMap& map) {
        FieldCodec<std::vector<Ref<Object>>>::copy(d.items, s.items, map);
    }
};

template <>
struct throng::FieldCodec<PlacedObjects> {
    using List = std::vector<Ref<Object>>;
    static std::string typeName() { return FieldCodec<List>::typeName(); }
    static Json dump(const PlacedObjects& v, const DumpContext& d) { return FieldCodec<List>::dump(v, d); }
    static void load(PlacedObjects& v, const Json& j, LoadContext& ctx) { FieldCodec<List>::load(v, j, ctx); }
    static void copy(PlacedObjects& d, const PlacedObjects& s, const CloneMap& map) {
        d.clear();
        for (const Ref<Object>& r : s) {
            auto it = map.find(r.get());
            if (it != map.end()) d.emplace_back(it->second);
        }
    }
};
