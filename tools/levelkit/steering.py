"""Steering plans and the input traces that play them.

A plan is a list of (z, offset): from each z on, the leader holds that
sideways offset from the track's centre. A trace presses, then drags so the
leader follows the plan as the follower carries it along the track at the
level's speed; `throng simulate --input` plays it.
"""

from .levels import Pair

# A finger drags at most this many pixels each step, a step this long.
MAX_DRAG = 14
STEP_SECONDS = 0.05
# The press and the screen column the drag is measured from.
PRESS_X, PRESS_Y = 540, 500


class PlanError(ValueError):
    pass


def good_plan(level):
    """Takes the better gate of each pair (±1.6 toward it from 12 before the
    pair), keeps clear of each trap (±1.8 on its other side from 7 before
    it), and comes back to the centre 20 before the track's end."""
    marks = []
    for g in level.gates:
        if isinstance(g, Pair):
            marks.append((g.z - 12, -1.6 if g.left > g.right else 1.6))
    for spot in level.traps:
        marks.append((spot.z - 7, -1.8 if spot.side > 0 else 1.8))
    marks.sort()
    return [(0, 0)] + marks + [(level.knots[-1][1] - 20, 0)]


def plan_of(level, name):
    """`auto` for good_plan, else one of the level's own plans."""
    if name == "auto":
        return good_plan(level)
    if name not in level.plans:
        known = ", ".join(["auto"] + sorted(level.plans))
        raise PlanError(f"{level.name} has no plan {name!r} (it has: {known})")
    return level.plans[name]


def trace(level, track, plan, start=0.5, end=45.0):
    """The input trace of `plan` on `track`: a press at `start`, drags to
    hold each offset, a release at `end`. Pixels per unit of offset follow
    from the drag gain (drag_speed x 0.02 s steps x 5 steps per 6 frames)."""
    legs = track.follower_legs()
    k = level.drag_speed * 0.02 * 5 / 6

    def z_at(t):
        d = (t - start) * level.speed
        for (z0, d0), (z1, d1) in zip(legs, legs[1:]):
            if d <= d1:
                return z0 + (z1 - z0) * ((d - d0) / (d1 - d0) if d1 > d0 else 0)
        return legs[-1][0]

    ev = [{"t": start, "type": "down", "x": PRESS_X, "y": PRESS_Y}]
    x, t = float(PRESS_X), start + STEP_SECONDS
    while t < end:
        z = z_at(t)
        offset = 0
        for zz, oo in plan:
            if z >= zz:
                offset = oo
        step = max(-MAX_DRAG, min(MAX_DRAG, PRESS_X + offset / k - x))
        if abs(step) > 0.5:
            x += step
            ev.append({"t": round(t, 3), "type": "move", "x": round(x, 1), "y": PRESS_Y})
        t += STEP_SECONDS
    ev.append({"t": end, "type": "up", "x": round(x, 1), "y": PRESS_Y})
    return ev
