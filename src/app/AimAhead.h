#pragma once
// Where a player who reads the level steers: into the gate it picks of the
// nearest pair ahead, or past the nearest trap ahead, whichever comes
// first. The players the tools simulate (the soak's, the level checker's)
// aim with it, read from the level's own objects as a player reads the
// screen.

#include <functional>
#include <optional>
#include <vector>

#include "level_objects/MultiplayerPortal.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace app {

// How far right of the track's centre line `p` stands (negative: left),
// measured on the ground plane from the nearest segment of `points`; 0 when
// the track has no segment of any length. Read off the track's own
// waypoints rather than the follower's heading, so a gate beyond a bend is
// still placed right.
float sidewaysOnTrack(const std::vector<throng::Vec3>& points, throng::Vec3 p);

class AimAhead {
public:
    // Picks one gate of a pair: the nearest unused gate ahead and its
    // unused partner.
    using Pick = std::function<MultiplayerPortal&(MultiplayerPortal& nearest, MultiplayerPortal& partner)>;

    // The gates and traps under `root`.
    void collect(throng::Object& root);

    // The sideways offset to steer the leader (a child of the track
    // follower) to, looking this far ahead; empty when nothing is ahead, or
    // the leader is on no follower. A gate once picked stays picked until it
    // is used or left behind. `pick` is asked only when a gate has a partner
    // to choose from; traps count only when `avoidTraps`.
    std::optional<float> wanted(const throng::Object& leader, const Pick& pick, bool avoidTraps);

    // The gate worth more to the crowd: a gain over a loss, the larger gain,
    // the smaller loss; `nearest` when they are worth the same.
    static MultiplayerPortal& better(MultiplayerPortal& nearest, MultiplayerPortal& partner);

private:
    std::vector<throng::Ref<MultiplayerPortal>> gates_;
    std::vector<throng::Ref<throng::Object>> traps_;
    throng::Ref<MultiplayerPortal> picked_;
};

}  // namespace app
