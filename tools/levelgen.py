#!/usr/bin/env python3
"""Writes a level scene from a short description of its content.

The scene format is meant to be written by hand (docs/scene-format.md); this
script only saves typing for the parts every level shares: the track, the
leader under the follower, the camera, the player's crowd, the ending line,
the staircase with its cutters and labels, the podium and the lights.

    tools/levelgen.py level1 > assets/scenes/level1.json

Each level's own content (gates, opponents, traps, diamonds, the track's
shape) is in LEVELS below.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenelib import comp, obj  # noqa: E402

def mesh(mesh_, material, tint=None):
    f = {"mesh": mesh_, "material": material}
    if tint:
        f["tint"] = tint
    return comp("MeshRenderer", **f)


def ui_rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0)):
    return comp("UiRect", anchorMin=list(anchor_min), anchorMax=list(anchor_max), anchoredPosition=list(pos),
                sizeDelta=list(size))


def track_points(knots):
    """Cubic segments from a list of (x, z) knots: smooth through each knot."""
    pts = []
    for i in range(len(knots) - 1):
        (x0, z0), (x1, z1) = knots[i], knots[i + 1]
        # Tangents from the neighbours (Catmull-Rom), a third of the way.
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


TRACK = []  # dense samples of the current level's track: (x, z, heading degrees)


def sample_track(pts):
    TRACK.clear()
    for seg in range(0, len(pts) - 1, 3):
        p0, p1, p2, p3 = pts[seg:seg + 4]
        for k in range(40):
            u = k / 40.0
            v = 1 - u
            x = v * v * v * p0[0] + 3 * v * v * u * p1[0] + 3 * v * u * u * p2[0] + u * u * u * p3[0]
            z = v * v * v * p0[2] + 3 * v * v * u * p1[2] + 3 * v * u * u * p2[2] + u * u * u * p3[2]
            TRACK.append((x, z))
    TRACK.append((pts[-1][0], pts[-1][2]))


def on_track(side, z):
    """The world place `side` units right of the track's centre where it passes z, and its heading."""
    import math
    best = min(range(len(TRACK) - 1), key=lambda i: abs(TRACK[i][1] - z))
    (x0, z0), (x1, z1) = TRACK[best], TRACK[best + 1]
    heading = math.degrees(math.atan2(x1 - x0, z1 - z0))
    a = math.radians(heading)
    cx = x0 + (z - z0) * (x1 - x0) / (z1 - z0 if z1 != z0 else 1)
    return [round(cx + side * math.cos(a), 3), 0, round(z - side * math.sin(a), 3)], [0, round(heading, 2), 0]


def gate(name, x, z, value, negative, width=6.0, partner=None):
    fields = {"value": value, "isNegative": negative, "singlePortal": partner is None}
    if partner:
        fields["otherPortal"] = partner
    pos, rot = on_track(x, z)
    return obj(name, [comp("MultiplayerPortal", **fields),
                      comp("BoxCollider", isTrigger=True, size=[width, 3, 0.5], center=[0, 1.5, 0])],
               instance="gate.json", position=pos, euler=rot)


def gate_pair(name, z, left, right):
    """Two half-width gates side by side; using one fades the other."""
    a, b = name + "Left", name + "Right"
    return [gate(a, -1.6, z, left[0], left[1], 3.0, "Level/" + b),
            gate(b, 1.6, z, right[0], right[1], 3.0, "Level/" + a)]


def opponent(name, x, z, count, chase=3.5):
    runners = [obj("Runner", instance="opponentRunner.json") for _ in range(count)]
    return obj(name, [
        comp("Opponent", chaseSpeed=chase, myAnimator=f"Level/{name}#Animator", distanceToKeep=1.0,
             distanceBeforeChase=9.0),
        comp("Animator", initialState="Idle"),
    ], [
        obj("Counter", [comp("TextLabel", text=str(count), size=0.8, color=[1, 0.3, 0.3, 1])], position=[0, 3, 0]),
        obj("Crowd", [
            comp("SphereCollider", isTrigger=True, radius=1.0),
            comp("CirclePositioner", m_UpdateInRealtime=True, m_PositionType="Dynamic", m_OrientationType="Fixed",
                 OrientationValue=[0, 180, 0]),
            comp("FormationManager", isPlayer=False, sphereCollider=f"Level/{name}/Crowd", crowdPerMeter=10,
                 crowdToSpawn={"file": "opponentRunner.json"}, counterHolder=f"Level/{name}/Counter",
                 countText=f"Level/{name}/Counter", myAnimator=f"Level/{name}"),
        ], runners, position=[0, 0.5, 0]),
    ], position=on_track(x, z)[0], euler=[0, 180, 0])


# How far the step labels stand from the middle of the stairs: clear of the
# tower, in view of the ending camera on a narrow portrait screen.
STAIR_LABEL_SIDE = 3.0


def staircase(z0, steps=10, depth=3.0, rise=0.25, width=12.0):
    out = []
    for i in range(1, steps + 1):
        top = rise * i
        zc = z0 + depth * (i - 0.5)
        name = f"Step{i}"
        out.append(obj(name, [
            comp("EndingStair", value=i, maxValue=(i == steps), textDisplay=f"Ending/Stairs/{name}/Label"),
            comp("BoxCollider", size=[width, top, depth], center=[0, top / 2, 0]),
            mesh("stairStep", "stair", [0.95, 0.75 - 0.04 * i, 0.25 + 0.05 * i]),
        ], [
            # Beside the tower, which climbs the middle, on alternate sides so
            # that neighbouring steps' numbers stand apart on the screen.
            obj("Label", [comp("TextLabel", text=f"X{i}", size=1.0)],
                position=[STAIR_LABEL_SIDE * (-1 if i % 2 else 1), top + 0.7, -0.3]),
        ] + [
            obj(cutter, [
                comp("CutterEnding", fx=f"Ending/Stairs/{name}/{cutter}/Sparks"),
                comp("BoxCollider", isTrigger=True, size=[width, 0.2, 0.2]),
                mesh("cutterBar", "trap"),
            ], [obj("Sparks", [mesh("burst", "effect", [1, 0.9, 0.3])], active=False)],
                position=[0, top + 0.1, dz])
            for cutter, dz in (("Cutter", 0.5),)
        ], position=[0, 0, zc]))
    return out


def level(desc):
    name = desc["name"]
    pts = track_points(desc["track"])
    sample_track(pts)
    end_z = desc["track"][-1][1]
    line_z = end_z - 2.0
    stairs_z = end_z + 2.0
    steps = 10
    depth = 3.0
    rise = 0.25
    podium_z = stairs_z + steps * depth + 3.0
    start_runners = [obj("Runner", instance="runner.json") for _ in range(desc.get("startRunners", 1))]

    leader = obj("Leader", [
        comp("PlayerMovement", xMin=-3, xMax=3, moveSpeed=4, dragSpeed=desc.get("dragSpeed", 1.2), rb="@leader",
             myAnim="@leader", customSplineFollower="@follower"),
        comp("SwerveInputSystem"),
        comp("Animator", initialState="Idle"),
        comp("Body", mass=1, useGravity=True, freezeRotation=True, freezePositionX=True, freezePositionZ=True),
        comp("SphereCollider", radius=0.5, center=[0, 0.5, 0]),
        mesh("runner", "runner", [1.0, 0.85, 0.2]),
    ], [
        obj("CountHolder", [comp("TextLabel", text="1", size=0.8)], position=[0, 2.5, 0]),
        obj("PlayerCrowd", [
            comp("SphereCollider", isTrigger=True, radius=1.5),
            comp("CirclePositioner", m_UpdateInRealtime=True, m_PositionType="Dynamic", m_OrientationType="Fixed"),
            comp("FormationManager", isPlayer=True, sphereCollider="@crowd", crowdPerMeter=15,
                 crowdToSpawn={"file": "runner.json"}, counterHolder="Track/Follower/Leader/CountHolder",
                 countText="Track/Follower/Leader/CountHolder",
                 myAnimator="@leader"),
        ], start_runners, id="crowd", position=[0, 0.5, 0]),
    ], id="leader")

    camera = obj("Main Camera", [
        comp("Camera", fieldOfView=60),
        comp("CameraFollow", target="@leader", cam="Track/Follower/Main Camera", zoomPerFame=0.4,
             endingOffset=[0, 9, -11], endingRotation=[25, 0, 0], podiumRotation=[20, 180, 0],
             confetti="Track/Follower/Main Camera/Confetti", formationManager="@crowd"),
    ], [obj("Confetti", [mesh("confetti", "effect"), comp("PlayAudioClip", audioClip="win")], active=False,
            position=[0, 2, 6])],
        position=[0, 9, -9], euler=[38, 0, 0])

    track = obj("Track", [
        comp("TrackSpline", controlPoints=pts, closed=False),
        mesh("trackRibbon", "track"),
    ], [obj("Follower", [comp("CustomSplineFollower", moveSpeed=desc.get("speed", 8), splineHolder="Track")],
            [leader, camera], id="follower")])

    content = []
    for g in desc.get("gates", []):
        if g[0] == "pair":
            content += gate_pair(g[1], g[2], g[3], g[4])
        else:
            content.append(gate(g[1], 0, g[2], g[3], g[4]))
    for o in desc.get("opponents", []):
        content.append(opponent(*o))
    for i, (x, z) in enumerate(desc.get("traps", [])):
        pos, rot = on_track(x, z)
        content.append(obj(f"Saw{i + 1}", instance="trap.json", position=pos, euler=rot))
    for i, (x, z) in enumerate(desc.get("diamonds", [])):
        content.append(obj(f"Diamond{i + 1}", instance="diamond.json", position=on_track(x, z)[0]))

    lights = [obj(f"Bulb{i + 1}", [mesh("bulb", "lightOff")], position=[side * 7, 1 + 0.25 * (i // 2), stairs_z + 3 * (i // 2)])
              for i, side in enumerate([-1, 1] * 5)]
    ending = obj("Ending", [], [
        obj("EndingLine", [comp("EndingLine"), comp("BoxCollider", isTrigger=True, size=[14, 4, 0.4], center=[0, 2, 0]),
                           mesh("finishLine", "finish")], position=[0, 0, line_z]),
        obj("Stairs", [], staircase(stairs_z, steps, depth, rise)),
        obj("Podium", [comp("EndingPodium"), comp("BoxCollider", size=[8, steps * rise + 0.5, 6],
                                                  center=[0, (steps * rise + 0.5) / 2, 0]),
                       mesh("podium", "podium")], position=[0, 0, podium_z]),
        obj("Lights", [comp("EndingLightBlinker", allRenderers=[f"Ending/Lights/Bulb{i + 1}" for i in range(10)],
                            lightOnMat="lightOn", lightOffMat="lightOff", totalLoopTime=1.2)], lights),
    ])

    ground_len = podium_z + 40
    return {
        "name": name,
        "objects": [
            # Runners (layer 8) pass through one another: a runner cut off the
            # tower stays behind without lifting the tower over itself.
            obj("Physics", [comp("PhysicsSettings", ignoredLayerPairs=[[8, 8]])]),
            obj("Ground", [comp("BoxCollider", size=[80, 1, ground_len]), mesh("ground", "ground")],
                position=[0, -0.5, ground_len / 2 - 20]),
            track,
            obj("Managers", [comp("PlayFromAnyScene")], [
                obj("LevelReward", [comp("LevelRewardManager")]),
                obj("Diamonds", [comp("DiamondsInLevelManager")]),
            ]),
            obj("Level", [], content),
            ending,
            # The start screen is drawn over the view and catches no finger:
            # the first press anywhere starts the run.
            obj("Canvas", [comp("StartTheGame", startingPanel="Canvas/StartPanel"),
                           comp("Canvas", scaleWithScreenSize=True, referenceResolution=[1080, 1920], fitWholeLayout=True),
                           ui_rect((0, 0), (1, 1))], [
                obj("StartPanel", [ui_rect((0, 0), (1, 1))], [
                    obj("Label", [ui_rect((0.5, 0.3), (0.5, 0.3), (0, 0), (1000, 160)),
                                  comp("UiText", text="Tap to play", fontSize=84)]),
                    obj("Swipe", [ui_rect((0.5, 0.3), (0.5, 0.3), (0, -150), (420, 36)),
                                  comp("UiImage", color=[1, 1, 1, 0.35], raycastTarget=False, shape="Circle")], [
                        obj("Finger", [ui_rect((0.5, 0.5), (0.5, 0.5), (0, 0), (84, 84)),
                                       comp("UiImage", color=[1, 1, 1, 0.9], raycastTarget=False, shape="Circle")]),
                    ]),
                    obj("Hint", [ui_rect((0.5, 0.3), (0.5, 0.3), (0, -260), (1000, 100)),
                                 comp("UiText", text="Swipe to steer", fontSize=48, color=[1, 1, 1, 0.85])]),
                ]),
            ]),
        ],
    }


LEVELS = {
    "level1": {
        "name": "level1",
        "speed": 8,
        "startRunners": 1,
        "track": [(0, 0), (0, 30), (6, 60), (-5, 95), (3, 130), (0, 160), (0, 180)],
        "gates": [
            ("single", "GateStart", 12, 10, False),
            ("pair", "Gate2", 30, (20, False), (5, True)),
            ("pair", "Gate3", 58, (8, True), (15, False)),
            ("pair", "Gate4", 100, (35, False), (10, True)),
            ("pair", "Gate5", 140, (12, True), (30, False)),
        ],
        "opponents": [
            ("Opponent1", 0, 78, 12),
            ("Opponent2", 0, 120, 18),
        ],
        # Traps sit on one side so a steering player can pass them.
        "traps": [(-2.6, 45), (2.6, 88), (-2.6, 110), (2.6, 150)],
        "diamonds": [(x, z) for z, x in [(20, 0), (24, 0), (40, 2), (44, 2), (66, -2), (70, -2), (92, 0),
                                          (96, 0), (126, 2), (130, 2), (155, 0), (165, 0)]],
        "plans": {
            "good": [(0, 0), (18, -1.6), (38, 1.8), (70, -1.8), (106, 1.8), (146, -1.2), (160, 0)],
            "poor": [(0, 0), (18, -1.6), (38, 1.8), (70, -1.8), (106, 1.8), (160, 0)],
            "lose": [(0, 0), (18, 1.6), (38, -1.8), (70, 1.8), (106, -1.8), (146, 1.8)],
        },
    },
    "level2": {
        "name": "level2",
        "speed": 8,
        "startRunners": 2,
        "track": [(0, 0), (-4, 35), (-10, 70), (-2, 105), (6, 140), (0, 175), (0, 195)],
        "gates": [
            ("single", "GateStart", 12, 8, False),
            ("pair", "Gate2", 34, (6, True), (12, False)),
            ("pair", "Gate3", 66, (15, False), (10, True)),
            ("pair", "Gate4", 110, (12, True), (18, False)),
            ("pair", "Gate5", 150, (20, False), (15, True)),
        ],
        "opponents": [("Opponent1", 0, 88, 14), ("Opponent2", 0, 130, 18)],
        "traps": [(2.6, 50), (-2.6, 80), (-2.6, 122), (2.6, 165)],
        "diamonds": [(x, z) for z, x in [(20, 0), (26, 0), (42, 2), (58, -2), (74, -2), (96, 0), (100, 0),
                                          (118, 2), (138, 0), (158, -2), (170, 0), (180, 0)]],
    },
    "level3": {
        "name": "level3",
        "speed": 8.5,
        "startRunners": 1,
        "track": [(0, 0), (5, 30), (12, 60), (4, 95), (-6, 130), (-2, 170), (0, 200)],
        "gates": [
            ("single", "GateStart", 12, 10, False),
            ("pair", "Gate2", 32, (20, False), (6, True)),
            ("pair", "Gate3", 64, (10, True), (16, False)),
            ("pair", "Gate4", 104, (22, False), (14, True)),
            ("pair", "Gate5", 150, (18, True), (20, False)),
        ],
        "opponents": [("Opponent1", 0, 80, 12), ("Opponent2", 0, 122, 14), ("Opponent3", 0, 172, 8)],
        "traps": [(-2.6, 48), (2.6, 90), (-2.6, 136), (2.6, 186)],
        "diamonds": [(x, z) for z, x in [(22, 0), (40, 2), (56, 2), (72, -2), (98, 0), (114, -2), (128, 2),
                                          (144, 0), (160, 2), (180, -2), (192, 0)]],
    },
    "level4": {
        "name": "level4",
        "speed": 9,
        "startRunners": 1,
        "track": [(0, 0), (-6, 30), (4, 65), (12, 100), (0, 135), (-8, 170), (0, 205), (0, 215)],
        "gates": [
            ("single", "GateStart", 12, 12, False),
            ("pair", "Gate2", 34, (8, True), (18, False)),
            ("pair", "Gate3", 70, (24, False), (12, True)),
            ("pair", "Gate4", 112, (16, True), (22, False)),
            ("pair", "Gate5", 158, (26, False), (18, True)),
        ],
        "opponents": [("Opponent1", 0, 88, 14), ("Opponent2", 0, 132, 16), ("Opponent3", 0, 180, 10)],
        "traps": [(2.6, 50), (-2.6, 92), (2.6, 124), (-2.6, 146), (2.6, 196)],
        "diamonds": [(x, z) for z, x in [(20, 0), (44, -2), (60, -2), (78, 2), (100, 0), (118, -2), (140, 2),
                                          (164, 0), (176, 2), (190, -2), (205, 0)]],
    },
    "level5": {
        "name": "level5",
        "speed": 9.5,
        "startRunners": 1,
        "track": [(0, 0), (8, 30), (-4, 65), (-12, 100), (0, 135), (10, 170), (2, 205), (0, 225)],
        "gates": [
            ("single", "GateStart", 12, 12, False),
            ("pair", "Gate2", 34, (22, False), (10, True)),
            ("pair", "Gate3", 70, (14, True), (24, False)),
            ("pair", "Gate4", 114, (28, False), (16, True)),
            ("pair", "Gate5", 160, (20, True), (26, False)),
        ],
        "opponents": [("Opponent1", 0, 88, 16), ("Opponent2", 0, 134, 18), ("Opponent3", 0, 184, 12)],
        "traps": [(-2.6, 50), (2.6, 94), (-2.6, 126), (2.6, 148), (-2.6, 200)],
        "diamonds": [(x, z) for z, x in [(22, 0), (42, 2), (58, 2), (80, -2), (104, 0), (120, 2), (142, -2),
                                          (168, 0), (176, -2), (194, 2), (212, 0)]],
    },
}


def follower_path(desc):
    """The follower's straight legs between its samples (one per control
    point, at parameter i / (N - 1)), as (z, distance along) pairs."""
    import math
    pts = track_points(desc["track"])
    n = len(pts)
    segs = (n - 1) // 3
    samples = []
    for i in range(n):
        t = i / (n - 1)
        seg = min(int(t * segs), segs - 1)
        u = 1.0 if t >= 1 else t * segs - seg
        p0, p1, p2, p3 = pts[seg * 3:seg * 3 + 4]
        v = 1 - u
        samples.append(tuple(v * v * v * p0[k] + 3 * v * v * u * p1[k] + 3 * v * u * u * p2[k] + u * u * u * p3[k]
                             for k in (0, 2)))
    out, dist = [(samples[0][1], 0.0)], 0.0
    for a, b in zip(samples, samples[1:]):
        dist += math.hypot(b[0] - a[0], b[1] - a[1])
        out.append((b[1], dist))
    return out


def trace(desc, plan, start=0.5, end=45.0):
    """A steering trace: tap at `start`, then hold and drag so that the
    leader's sideways offset follows `plan`, a list of (z, offset) from which
    each offset holds. Pixels per unit of offset follow from the drag gain
    (dragSpeed x 0.02 s steps x 5 steps per 6 frames)."""
    path = follower_path(desc)
    speed = desc.get("speed", 8)
    k = desc.get("dragSpeed", 1.2) * 0.02 * 5 / 6

    def z_at(t):
        d = (t - start) * speed
        for (z0, d0), (z1, d1) in zip(path, path[1:]):
            if d <= d1:
                return z0 + (z1 - z0) * ((d - d0) / (d1 - d0) if d1 > d0 else 0)
        return path[-1][0]

    ev = [{"t": start, "type": "down", "x": 540, "y": 500}]
    x, t = 540.0, start + 0.05
    while t < end:
        z = z_at(t)
        offset = 0
        for zz, oo in plan:
            if z >= zz:
                offset = oo
        step = max(-14, min(14, 540 + offset / k - x))
        if abs(step) > 0.5:
            x += step
            ev.append({"t": round(t, 3), "type": "move", "x": round(x, 1), "y": 500})
        t += 0.05
    ev.append({"t": end, "type": "up", "x": round(x, 1), "y": 500})
    return ev


def good_plan(desc):
    """Steering that takes the better gate of each pair and keeps clear of
    each trap: the offset to hold from each z on."""
    marks = []
    for g in desc.get("gates", []):
        if g[0] == "pair":
            (lv, ln), (rv, rn) = g[3], g[4]
            left, right = (-lv if ln else lv), (-rv if rn else rv)
            marks.append((g[2] - 12, -1.6 if left > right else 1.6))
    for x, z in desc.get("traps", []):
        marks.append((z - 7, -1.8 if x > 0 else 1.8))
    marks.sort()
    return [(0, 0)] + marks + [(desc["track"][-1][1] - 20, 0)]


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "trace":
        # tools/levelgen.py trace level1 good > tests/fixtures/traces/level1-good.json
        desc = LEVELS[sys.argv[2]]
        plan = good_plan(desc) if sys.argv[3] == "auto" else desc["plans"][sys.argv[3]]
        json.dump(trace(desc, plan), sys.stdout)
        sys.stdout.write("\n")
        return
    which = sys.argv[1] if len(sys.argv) > 1 else "level1"
    json.dump(level(LEVELS[which]), sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
