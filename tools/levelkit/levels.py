"""Each shipped level's own content as plain data: its track, gates,
opponents and saws as the scene files under assets/scenes/ have them, and
the steering plans its traces are made from. The scene files are the
levels; these are the starting points for new ones
(`levelgen.py new NAME --like level3`), which lay a level out the old way:
a diamond object per spot (the shipped levels place theirs along OrloLine
routes), a saw per spot (levels 4 and 5 have a block of four, an OrloGrid,
at their last), and no lamps round the podium or feedback cue.

Places along a track are given by z, the distance along the world's z axis,
and side, the sideways offset from the track's centre where it passes that
z (negative to the left). The leader swerves up to 3 either side.
"""

from dataclasses import dataclass, field
from typing import NamedTuple


class Gate(NamedTuple):
    """A single gate, 6 wide, across the track's centre."""
    name: str
    z: float
    runners: int  # added to the crowd; negative: taken away


class Pair(NamedTuple):
    """Two gates 3 wide, 1.6 either side of the centre; using one greys out
    the other."""
    name: str  # the gates are this + "Left" and + "Right"
    z: float
    left: int  # runners, as Gate.runners
    right: int


class Opponent(NamedTuple):
    name: str
    z: float
    runners: int
    side: float = 0
    chase: float = 3.5  # units a second once the leader is within 9


class Spot(NamedTuple):
    """Where a trap or a diamond stands."""
    z: float
    side: float


@dataclass(frozen=True)
class Level:
    name: str  # the scene's name
    knots: list  # (x, z) the track passes through, from (0, 0), z increasing
    speed: float = 8  # the follower's, units a second
    start_runners: int = 1
    drag_speed: float = 1.2  # the leader's sideways units per pixel of drag a second
    gates: list = field(default_factory=list)  # Gate and Pair, in any order
    opponents: list = field(default_factory=list)
    traps: list = field(default_factory=list)  # Spot
    diamonds: list = field(default_factory=list)  # Spot
    # Named steering plans for traces: (z, offset) from which each offset holds.
    plans: dict = field(default_factory=dict)


class LevelError(ValueError):
    """Level data the generator cannot build from; names the level and field."""


def check(level):
    """Raises LevelError at the first thing that would build a broken scene."""

    def fail(where, problem):
        raise LevelError(f"levels.py: {level.name}: {where}: {problem}")

    if len(level.knots) < 2:
        fail("knots", "a track needs at least 2 knots")
    for i, (k0, k1) in enumerate(zip(level.knots, level.knots[1:])):
        # Objects are placed by the z the track passes; the track must pass each z once.
        if k1[1] <= k0[1]:
            fail(f"knots[{i + 1}]", f"z {k1[1]} is not beyond the knot before it (z {k0[1]})")
    start, end = level.knots[0][1], level.knots[-1][1]
    named = {}
    for kind in ("gates", "opponents", "traps", "diamonds"):
        for i, item in enumerate(getattr(level, kind)):
            if not start <= item.z <= end:
                fail(f"{kind}[{i}]", f"z {item.z} is off the track (z {start} to {end})")
            for n in _object_names(item):
                if n in named:
                    fail(f"{kind}[{i}]", f"the name {n} is taken by {named[n]}")
                named[n] = f"{kind}[{i}]"
    for name, plan in level.plans.items():
        if not plan:
            fail(f"plans[{name!r}]", "an empty plan")
    if level.speed <= 0:
        fail("speed", f"{level.speed} is not above 0")
    if level.start_runners < 1:
        fail("start_runners", f"{level.start_runners}: the crowd starts with at least 1")
    return level


def _object_names(item):
    if isinstance(item, Pair):
        return [item.name + "Left", item.name + "Right"]
    return [item.name] if hasattr(item, "name") else []


LEVELS = {level.name: level for level in [
    Level(
        name="level1",
        speed=8,
        start_runners=1,
        knots=[(0, 0), (0, 30), (6, 60), (-5, 95), (3, 130), (0, 160), (0, 180)],
        gates=[
            Gate("GateStart", 12, +10),
            # A first level: every gate gains, one of each pair more.
            Pair("Gate2", 30, left=+20, right=+5),
            Pair("Gate3", 58, left=+8, right=+15),
            Pair("Gate4", 100, left=+35, right=+10),
            Pair("Gate5", 140, left=+12, right=+30),
        ],
        opponents=[Opponent("Opponent1", 78, 8), Opponent("Opponent2", 120, 12)],
        # Saws at the track's edges: a crowd down the middle passes them.
        traps=[Spot(45, -4.0), Spot(88, 4.0), Spot(110, -4.0), Spot(150, 4.0)],
        diamonds=[Spot(20, 0), Spot(24, 0), Spot(40, 2), Spot(44, 2), Spot(66, -2), Spot(70, -2), Spot(92, 0),
                  Spot(96, 0), Spot(126, 2), Spot(130, 2), Spot(155, 0), Spot(165, 0)],
        plans={
            "good": [(0, 0), (18, -1.6), (34, 1.6), (62, -1.6), (103, 1.6), (143, -1.0), (160, 0)],
            "stairs": [(0, 0), (18, -1.6), (34, 1.6), (62, 1.6), (103, -1.6), (143, -1.0), (160, 0)],
            "poor": [(0, 0), (18, 1.6), (50, -1.6), (62, 1.6), (103, -1.6), (143, 2.4), (160, 0)],
            "lose": [(0, 0), (18, 1.6), (38, -3.0), (80, 3.0), (104, -3.0), (144, 3.0)],
        },
    ),
    Level(
        name="level2",
        speed=8,
        start_runners=2,
        knots=[(0, 0), (-4, 35), (-10, 70), (-2, 105), (6, 140), (0, 175), (0, 195)],
        gates=[
            Gate("GateStart", 12, +8),
            Pair("Gate2", 34, left=-6, right=+12),
            Pair("Gate3", 66, left=+15, right=-10),
            Pair("Gate4", 110, left=-12, right=+18),
            Pair("Gate5", 150, left=+20, right=-15),
        ],
        opponents=[Opponent("Opponent1", 88, 14), Opponent("Opponent2", 130, 18)],
        traps=[Spot(50, 3.4), Spot(80, -3.4), Spot(122, -3.4), Spot(165, 3.4)],
        diamonds=[Spot(20, 0), Spot(26, 0), Spot(42, 2), Spot(58, -2), Spot(74, -2), Spot(96, 0), Spot(100, 0),
                  Spot(118, 2), Spot(138, 0), Spot(158, -2), Spot(170, 0), Spot(180, 0)],
    ),
    Level(
        name="level3",
        speed=8.5,
        start_runners=1,
        knots=[(0, 0), (5, 30), (12, 60), (4, 95), (-6, 130), (-2, 170), (0, 200)],
        gates=[
            Gate("GateStart", 12, +10),
            Pair("Gate2", 32, left=+24, right=-12),
            Pair("Gate3", 64, left=-30, right=+22),
            Pair("Gate4", 104, left=+28, right=-40),
            Pair("Gate5", 150, left=-40, right=+26),
        ],
        opponents=[Opponent("Opponent1", 80, 16), Opponent("Opponent2", 122, 20), Opponent("Opponent3", 172, 14)],
        traps=[Spot(48, -3.4), Spot(90, 3.4), Spot(136, -3.4), Spot(186, 3.4)],
        diamonds=[Spot(22, 0), Spot(40, 2), Spot(56, 2), Spot(72, -2), Spot(98, 0), Spot(114, -2), Spot(128, 2),
                  Spot(144, 0), Spot(160, 2), Spot(180, -2), Spot(192, 0)],
    ),
    Level(
        name="level4",
        speed=9,
        start_runners=1,
        knots=[(0, 0), (-6, 30), (4, 65), (12, 100), (0, 135), (-8, 170), (0, 205), (0, 215)],
        gates=[
            Gate("GateStart", 12, +12),
            Pair("Gate2", 34, left=-15, right=+30),
            Pair("Gate3", 70, left=+36, right=-35),
            Pair("Gate4", 112, left=-45, right=+36),
            Pair("Gate5", 158, left=+40, right=-45),
        ],
        opponents=[Opponent("Opponent1", 88, 22), Opponent("Opponent2", 132, 26), Opponent("Opponent3", 180, 22)],
        # The shipped level has a block of four saws (an OrloGrid) at the last spot.
        traps=[Spot(50, 2.6), Spot(92, -2.6), Spot(124, 2.6), Spot(146, -2.6), Spot(196, 2.6)],
        # good_plan would turn for Gate5 into the saw before it.
        plans={"good": [(0, 0), (22, 1.6), (43, -3.0), (58, -1.6), (85, 3.0), (100, 1.6), (117, -3.0), (139, 3.0),
                        (150, -1.6), (189, -3.0), (195, 0)]},
        diamonds=[Spot(20, 0), Spot(44, -2), Spot(60, -2), Spot(78, 2), Spot(100, 0), Spot(118, -2), Spot(140, 2),
                  Spot(164, 0), Spot(176, 2), Spot(190, -2), Spot(205, 0)],
    ),
    Level(
        name="level5",
        speed=9.5,
        start_runners=1,
        knots=[(0, 0), (8, 30), (-4, 65), (-12, 100), (0, 135), (10, 170), (2, 205), (0, 225)],
        gates=[
            Gate("GateStart", 12, +12),
            Pair("Gate2", 34, left=+32, right=-20),
            Pair("Gate3", 70, left=-40, right=+40),
            Pair("Gate4", 114, left=+44, right=-50),
            Pair("Gate5", 160, left=-50, right=+44),
        ],
        opponents=[Opponent("Opponent1", 88, 26), Opponent("Opponent2", 134, 30), Opponent("Opponent3", 184, 30)],
        # The shipped level has a block of four saws (an OrloGrid) at the last spot.
        traps=[Spot(50, -2.6), Spot(94, 2.6), Spot(126, -2.6), Spot(148, 2.6), Spot(200, -2.6)],
        plans={"good": [(0, 0), (22, -1.6), (43, 3.0), (58, 1.6), (87, -3.0), (102, -1.6), (119, 3.0), (141, -3.0),
                        (152, 1.6), (193, 3.0), (205, 0)]},
        diamonds=[Spot(22, 0), Spot(42, 2), Spot(58, 2), Spot(80, -2), Spot(104, 0), Spot(120, 2), Spot(142, -2),
                  Spot(168, 0), Spot(176, -2), Spot(194, 2), Spot(212, 0)],
    ),
]}
