"""The scene entries a level is made of: what every level shares (the track
with the leader and its crowd, the camera, the ending with its staircase,
podium and lights, the start panel) and the level's own gates, opponents,
traps and diamonds, placed along its track. docs/level-design.md says what
each part does in the game.
"""

from scenelib import comp, obj

from .levels import Pair

# The ending: ten stairs 3 deep and a quarter higher each.
STEPS = 10
STEP_DEPTH = 3.0
STEP_RISE = 0.25
# How far the step labels stand from the middle of the stairs: clear of the
# tower, in view of the ending camera on a narrow portrait screen.
STAIR_LABEL_SIDE = 3.0
# The bars on every step that cut runners off the tower: each one's name and
# how far forward of the step's centre it stands, just over the tread.
CUTTERS = (("Cutter", 0.5),)


def mesh(mesh_, material, tint=None):
    f = {"mesh": mesh_, "material": material}
    if tint:
        f["tint"] = tint
    return comp("MeshRenderer", **f)


def ui_rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0)):
    return comp("UiRect", anchorMin=list(anchor_min), anchorMax=list(anchor_max), anchoredPosition=list(pos),
                sizeDelta=list(size))


def gate(track, name, side, z, runners, width=6.0, partner=None):
    fields = {"value": abs(runners), "isNegative": runners < 0, "singlePortal": partner is None}
    if partner:
        fields["otherPortal"] = partner
    pos, rot = track.place(side, z)
    return obj(name, [comp("MultiplayerPortal", **fields),
                      comp("BoxCollider", isTrigger=True, size=[width, 3, 0.5], center=[0, 1.5, 0])],
               instance="gate.json", position=pos, euler=rot)


def gate_pair(track, pair):
    a, b = pair.name + "Left", pair.name + "Right"
    return [gate(track, a, -1.6, pair.z, pair.left, 3.0, "Level/" + b),
            gate(track, b, 1.6, pair.z, pair.right, 3.0, "Level/" + a)]


def opponent(track, o):
    name = o.name
    runners = [obj("Runner", instance="opponentRunner.json") for _ in range(o.runners)]
    return obj(name, [
        comp("Opponent", chaseSpeed=o.chase, myAnimator=f"Level/{name}#Animator", distanceToKeep=1.0,
             distanceBeforeChase=9.0),
        comp("Animator", initialState="Idle"),
    ], [
        obj("Counter", [comp("TextLabel", text=str(o.runners), size=0.8, color=[1, 0.3, 0.3, 1])],
            position=[0, 3, 0]),
        obj("Crowd", [
            comp("SphereCollider", isTrigger=True, radius=1.0),
            comp("CirclePositioner", m_UpdateInRealtime=True, m_PositionType="Dynamic", m_OrientationType="Fixed",
                 OrientationValue=[0, 180, 0]),
            comp("FormationManager", isPlayer=False, sphereCollider=f"Level/{name}/Crowd", crowdPerMeter=10,
                 crowdToSpawn={"file": "opponentRunner.json"}, counterHolder=f"Level/{name}/Counter",
                 countText=f"Level/{name}/Counter", myAnimator=f"Level/{name}"),
        ], runners, position=[0, 0.5, 0]),
    ], position=track.place(o.side, o.z)[0], euler=[0, 180, 0])


def content(level, track):
    """The level's own objects, under its `Level` root."""
    out = []
    for g in level.gates:
        if isinstance(g, Pair):
            out += gate_pair(track, g)
        else:
            out.append(gate(track, g.name, 0, g.z, g.runners))
    for o in level.opponents:
        out.append(opponent(track, o))
    for i, spot in enumerate(level.traps):
        pos, rot = track.place(spot.side, spot.z)
        out.append(obj(f"Saw{i + 1}", instance="trap.json", position=pos, euler=rot))
    for i, spot in enumerate(level.diamonds):
        out.append(obj(f"Diamond{i + 1}", instance="diamond.json", position=track.place(spot.side, spot.z)[0]))
    return out


def staircase(z0, width=12.0):
    out = []
    for i in range(1, STEPS + 1):
        top = STEP_RISE * i
        zc = z0 + STEP_DEPTH * (i - 0.5)
        name = f"Step{i}"
        out.append(obj(name, [
            comp("EndingStair", value=i, maxValue=(i == STEPS), textDisplay=f"Ending/Stairs/{name}/Label"),
            comp("BoxCollider", size=[width, top, STEP_DEPTH], center=[0, top / 2, 0]),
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
            ], [obj("Sparks", [mesh("burst", "effect", [1, 0.9, 0.3])], active=False)], position=[0, top + 0.1, dz])
            for cutter, dz in CUTTERS
        ], position=[0, 0, zc]))
    return out


def leader(level):
    start_runners = [obj("Runner", instance="runner.json") for _ in range(level.start_runners)]
    return obj("Leader", [
        comp("PlayerMovement", xMin=-3, xMax=3, moveSpeed=4, dragSpeed=level.drag_speed, rb="@leader",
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
                 countText="Track/Follower/Leader/CountHolder", myAnimator="@leader"),
        ], start_runners, id="crowd", position=[0, 0.5, 0]),
    ], id="leader")


def camera():
    return obj("Main Camera", [
        comp("Camera", fieldOfView=60),
        comp("CameraFollow", target="@leader", cam="Track/Follower/Main Camera", zoomPerFame=0.4,
             endingOffset=[0, 9, -11], endingRotation=[25, 0, 0], podiumRotation=[20, 180, 0],
             confetti="Track/Follower/Main Camera/Confetti", formationManager="@crowd"),
    ], [obj("Confetti", [mesh("confetti", "effect"), comp("PlayAudioClip", audioClip="win")], active=False,
            position=[0, 2, 6])], position=[0, 9, -9], euler=[38, 0, 0])


def track_root(level, track):
    """The track, with the follower carrying the leader and the camera."""
    return obj("Track", [
        comp("TrackSpline", controlPoints=list(track.control_points), closed=False),
        mesh("trackRibbon", "track"),
    ], [obj("Follower", [comp("CustomSplineFollower", moveSpeed=level.speed, splineHolder="Track")],
            [leader(level), camera()], id="follower")])


def ending(line_z, stairs_z, podium_z):
    lights = [obj(f"Bulb{i + 1}", [mesh("bulb", "lightOff")],
                  position=[side * 7, 1 + 0.25 * (i // 2), stairs_z + 3 * (i // 2)])
              for i, side in enumerate([-1, 1] * 5)]
    podium_height = STEPS * STEP_RISE + 0.5
    return obj("Ending", [], [
        obj("EndingLine", [comp("EndingLine"), comp("BoxCollider", isTrigger=True, size=[14, 4, 0.4], center=[0, 2, 0]),
                           mesh("finishLine", "finish")], position=[0, 0, line_z]),
        obj("Stairs", [], staircase(stairs_z)),
        obj("Podium", [comp("EndingPodium"), comp("BoxCollider", size=[8, podium_height, 6], center=[0, podium_height / 2, 0]),
                       mesh("podium", "podium")], position=[0, 0, podium_z]),
        obj("Lights", [comp("EndingLightBlinker", allRenderers=[f"Ending/Lights/Bulb{i + 1}" for i in range(10)],
                            lightOnMat="lightOn", lightOffMat="lightOff", totalLoopTime=1.2)], lights),
    ])


def start_canvas():
    # The start screen is drawn over the view and catches no finger: the
    # first press anywhere starts the run.
    return obj("Canvas", [comp("StartTheGame", startingPanel="Canvas/StartPanel"),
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
    ])


def scene(level, track, name=None):
    """The whole scene of `level` on `track` (Track.through(level.knots)),
    named `name` (the level's own name by default)."""
    line_z = track.end_z - 2.0
    stairs_z = track.end_z + 2.0
    podium_z = stairs_z + STEPS * STEP_DEPTH + 3.0
    ground_len = podium_z + 40
    return {
        "name": name or level.name,
        "objects": [
            # Runners (layer 8) pass through one another: a runner cut off the
            # tower stays behind without lifting the tower over itself.
            obj("Physics", [comp("PhysicsSettings", ignoredLayerPairs=[[8, 8]])]),
            obj("Ground", [comp("BoxCollider", size=[80, 1, ground_len]), mesh("ground", "ground")],
                position=[0, -0.5, ground_len / 2 - 20]),
            track_root(level, track),
            obj("Managers", [comp("PlayFromAnyScene")], [
                obj("LevelReward", [comp("LevelRewardManager")]),
                obj("Diamonds", [comp("DiamondsInLevelManager")]),
            ]),
            obj("Level", [], content(level, track)),
            ending(line_z, stairs_z, podium_z),
            start_canvas(),
        ],
    }
