"""A level's track as a value: the knots a designer gives, the Bezier control
points the scene's TrackSpline keeps, and the engine's samples of that curve.

The samples come from the game itself (`throng track-sample`), so what the
generator places along the track and plans its traces by is the curve the
follower walks, not a copy of it.
"""

import json
import math
import os
import subprocess
from dataclasses import dataclass

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Dense samples per Bezier segment for placing objects beside the track.
SAMPLES_PER_SEGMENT = 40


class SamplerError(Exception):
    """The engine's sampler could not be run, or refused the request."""


def default_binary():
    return os.environ.get("THRONG_BINARY", os.path.join(ROOT, "build", "release", "throng"))


class EngineSampler:
    """Samples a spline with the `throng` binary: `count` points at even steps
    of the curve parameter, as TrackSpline::samplePath gives them."""

    def __init__(self, binary=None):
        self.binary = binary or default_binary()

    def __call__(self, control_points, count):
        request = json.dumps({"controlPoints": control_points, "closed": False, "count": count})
        try:
            done = subprocess.run([self.binary, "track-sample"], input=request, capture_output=True, text=True)
        except OSError as e:
            raise SamplerError(f"cannot run {self.binary} ({e.strerror}): build it with ./throng build, "
                               "or name another with --throng or THRONG_BINARY") from None
        if done.returncode != 0:
            raise SamplerError(done.stderr.strip() or f"{self.binary} track-sample exited {done.returncode}")
        return json.loads(done.stdout)["points"]


def control_points(knots):
    """Cubic segments through each (x, z) knot, flat on the ground: the
    tangent at a knot is a sixth of the way between its neighbours
    (Catmull-Rom), and the ends carry on straight."""
    pts = []
    for i in range(len(knots) - 1):
        (x0, z0), (x1, z1) = knots[i], knots[i + 1]
        px, pz = knots[i - 1] if i > 0 else (x0, z0 - (z1 - z0))
        nx, nz = knots[i + 2] if i + 2 < len(knots) else (x1, z1 + (z1 - z0))
        t0 = ((x1 - px) / 6.0, (z1 - pz) / 6.0)
        t1 = ((nx - x0) / 6.0, (nz - z0) / 6.0)
        if i == 0:
            pts.append([x0, 0, z0])
        pts.append([round(x0 + t0[0], 3), 0, round(z0 + t0[1], 3)])
        pts.append([round(x1 - t1[0], 3), 0, round(z1 - t1[1], 3)])
        pts.append([x1, 0, z1])
    return pts


@dataclass(frozen=True)
class Track:
    knots: tuple  # (x, z) the track passes through, z increasing
    control_points: tuple  # [x, y, z] lists, as the scene's TrackSpline
    dense: tuple  # (x, z), SAMPLES_PER_SEGMENT a segment and the end
    follower: tuple  # (x, z), one a control point: the follower's waypoints

    @classmethod
    def through(cls, knots, sampler):
        pts = control_points(knots)
        segments = (len(pts) - 1) // 3

        def flat(points):
            return tuple((p[0], p[2]) for p in points)

        return cls(tuple(tuple(k) for k in knots), tuple(pts),
                   flat(sampler(pts, SAMPLES_PER_SEGMENT * segments + 1)), flat(sampler(pts, len(pts))))

    @property
    def end_z(self):
        return self.knots[-1][1]

    def place(self, side, z):
        """The spot `side` units right of the track's centre where it passes
        z, and the track's heading there: (position, euler degrees)."""
        best = min(range(len(self.dense) - 1), key=lambda i: abs(self.dense[i][1] - z))
        (x0, z0), (x1, z1) = self.dense[best], self.dense[best + 1]
        heading = math.degrees(math.atan2(x1 - x0, z1 - z0))
        a = math.radians(heading)
        cx = x0 + (z - z0) * (x1 - x0) / (z1 - z0 if z1 != z0 else 1)
        return [round(cx + side * math.cos(a), 3), 0, round(z - side * math.sin(a), 3)], [0, round(heading, 2), 0]

    def follower_legs(self):
        """The follower's straight legs between its waypoints, as (z, distance
        along the track) at each waypoint."""
        out, dist = [(self.follower[0][1], 0.0)], 0.0
        for a, b in zip(self.follower, self.follower[1:]):
            dist += math.hypot(b[0] - a[0], b[1] - a[1])
            out.append((b[1], dist))
        return out
