/*
 * Turns the gates and traps gathered by `collect` into one sideways goal for the leader. `collect`
 * has to run first, since `wanted` looks only at those lists. A `wanted` call keeps or replaces
 * the picked gate, aims at it, and lets a nearer trap override that aim. Distance ahead is
 * measured in the follower's own space, while the sideways offset comes from the waypoints when
 * the follower has a track.
 */
#include "app/AimAhead.h"

#include <algorithm>
#include <cmath>

#include "level_objects/Trap.h"
#include "run/CustomSplineFollower.h"

namespace app {

namespace {
// Gates and traps further ahead than this are not looked at yet.
constexpr float kLookAhead = 18.0f;
}  // namespace

float sidewaysOnTrack(const std::vector<throng::Vec3>& points, throng::Vec3 p) {
    float best = 1e30f, side = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const throng::Vec3 a = points[i], d = points[i + 1] - a;
        const float len2 = d.x * d.x + d.z * d.z;
        if (len2 <= 0) continue;
        const float u = std::max(0.0f, std::min(1.0f, ((p.x - a.x) * d.x + (p.z - a.z) * d.z) / len2));
        const float cx = a.x + u * d.x - p.x, cz = a.z + u * d.z - p.z;
        if (const float dist2 = cx * cx + cz * cz; dist2 < best) {
            // The clamped point only decides which segment is nearest; the offset is a signed
            // cross product over the segment's length. On a segment from (0, 0, 0) to (0, 0, 10),
            // a point at x 2, z 5 gives (2 * 10 - 5 * 0) / 10 = 2, to the right.
            best = dist2;
            side = ((p.x - a.x) * d.z - (p.z - a.z) * d.x) / std::sqrt(len2);
        }
    }
    return side;
}

void AimAhead::collect(throng::Object& o) {
    // Appends without clearing, so collecting the same root twice lists its gates and traps twice.
    if (auto* g = o.getComponent<MultiplayerPortal>()) gates_.emplace_back(*g);
    if (o.getComponent<Trap>()) traps_.emplace_back(o);
    for (throng::Object* c : o.children()) collect(*c);
}

MultiplayerPortal& AimAhead::better(MultiplayerPortal& nearest, MultiplayerPortal& partner) {
    auto worth = [](const MultiplayerPortal& g) { return g.isNegative ? -g.value : g.value; };
    return worth(partner) > worth(nearest) ? partner : nearest;
}

std::optional<float> AimAhead::wanted(const throng::Object& leader, const Pick& pick, bool avoidTraps) {
    const throng::Object* follower = leader.parent();
    if (!follower) return std::nullopt;
    const auto* track = follower->getComponent<CustomSplineFollower>();
    // How far ahead along the follower's heading (the track bends little
    // over that distance), and how far right of the track's centre where it
    // stands.
    auto ahead = [&](const throng::Object& o, throng::Vec3& local) {
        local = follower->inverseTransformPoint(o.position());
        if (track) local.x = sidewaysOnTrack(track->points(), o.position());
        return local.z > 0.5f && local.z < kLookAhead;
    };
    throng::Vec3 local;
    if (picked_ && (picked_->collected() || !ahead(picked_->object(), local))) picked_ = {};
    if (!picked_) {
        MultiplayerPortal* first = nullptr;
        float nearest = 1e9f;
        for (const auto& r : gates_)
            if (MultiplayerPortal* g = r.get();
                g && !g->collected() && ahead(g->object(), local) && local.z < nearest) {
                nearest = local.z;
                first = g;
            }
        if (first) {
            MultiplayerPortal* chosen = first;
            if (MultiplayerPortal* other = first->otherPortal.get(); other && !other->collected())
                chosen = &pick(*first, *other);
            picked_ = throng::Ref<MultiplayerPortal>(*chosen);
        }
    }
    float nearest = 1e9f;
    std::optional<float> goal;
    // The search above leaves `local` at whichever gate it tested last, so the picked one is
    // measured again. A chosen partner that is out of range gives no goal here.
    if (picked_ && ahead(picked_->object(), local)) {
        nearest = local.z;
        // Well inside the gate, not on its edge.
        goal = std::max(-1.6f, std::min(1.6f, local.x));
    }
    // `nearest` still holds the gate's distance, so only a closer trap replaces the goal: with the
    // gate 10 ahead and a trap 6 ahead at 1 to the right, the goal becomes 1 - 4.4 = -3.4.
    if (avoidTraps)
        for (const auto& r : traps_)
            if (throng::Object* trap = r.get(); trap && ahead(*trap, local) && local.z < nearest) {
                nearest = local.z;
                // Past it on the side of the track's centre.
                goal = local.x > 0 ? local.x - 4.4f : local.x + 4.4f;
            }
    return goal;
}

}  // namespace app
