#!/usr/bin/env python3
"""Writes the core scene: the persistent root with the loader, the level
counters, the screens and their buttons, the heads-up display and the
loading screen, on a 1080x1920 reference canvas.

    tools/coregen.py > assets/scenes/core.json
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenelib import comp, obj  # noqa: E402


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return comp("UiRect", anchorMin=list(anchor_min), anchorMax=list(anchor_max), anchoredPosition=list(pos),
                sizeDelta=list(size), pivot=list(pivot))


def stretch():
    return rect((0, 0), (1, 1))


def text_comp(value, font, color=(1, 1, 1, 1), align=None):
    fields = {"text": value, "fontSize": font, "color": list(color)}
    if align:
        fields["alignment"] = align
    return comp("UiText", **fields)


def text(name, value, pos, size, font=64, color=(1, 1, 1, 1), anchor=(0.5, 0.5), align=None, pivot=(0.5, 0.5),
         **extra):
    return obj(name, [rect(anchor, anchor, pos, size, pivot), text_comp(value, font, color, align)], **extra)


def image(color, shape="Rect", target=False):
    return comp("UiImage", color=list(color), raycastTarget=target, shape=shape)


def shape(name, pos, size, color, kind, anchor=(0.5, 0.5), children=()):
    """A decoration: a shape that never catches the finger."""
    return obj(name, [rect(anchor, anchor, pos, size), image(color, kind)], children)


def button(path, label, pos, arg, color):
    # Rounded and big enough for a thumb; the renderer gives it a darker lip.
    # The tap restarts, then clicks through the button's own AudioEventPlay.
    return obj(path.rsplit("/", 1)[-1], [
        rect((0.5, 0.5), (0.5, 0.5), pos, (600, 190)),
        image(color, "Rounded", target=True),
        comp("UiButton", onClickTarget="Root", onClickComponent="CoreLoopUi", onClickOperation="restartTheLevel",
             onClickArg=arg, onClickAlso=[{"target": path, "component": "AudioEventPlay",
                                           "operation": "playTheClip", "arg": "click"}]),
        comp("AudioEventPlay"),
    ], [text("Label", label, (0, 0), (560, 170), 84)])


def banner(title, color, y):
    """A title on a ribbon across the top edge of a panel's card."""
    return [shape("Banner", (0, y), (860, 170), color, "Rounded"),
            text("Title", title, (0, y), (820, 150), 58)]


def feedback():
    """The display's pop-ups: a win text, and templates of the zone-cleared
    text, the danger flash and the praise words, all hidden until used. The
    holder covers the screen, so a praise text anchored at a viewport point
    stands over that point of the scene (kept whole on the screen: the
    praise boxes hold the longest word, "UNSTOPPABLE!", at their size)."""
    hud = "Root/Canvas/Hud"
    holder = hud + "/Feedback"
    praise = [("Praise1", 96, GOLD), ("Praise2", 88, (0.55, 1, 0.45, 1)), ("Praise3", 92, (0.4, 0.85, 1, 1))]
    return [
        obj("Feedback", [
            stretch(),
            comp("GameplayUiFeedback", winTxt=holder + "/WinText", zoneClearText=holder + "/ZoneClear",
                 dangerEffect=holder + "/Danger", complimentTexts=[holder + "/" + name for name, _, _ in praise],
                 complimentStrings=["GREAT", "AWESOME", "AMAZING", "PERFECT", "UNSTOPPABLE"]),
            comp("MovesUiManager", movesText=holder + "/Moves"),
        ], [
            text("WinText", "YOU WIN!", (0, 260), (1000, 200), 140, GOLD, active=False),
            text("ZoneClear", "ZONE CLEARED!", (0, 420), (1000, 160), 96, (0.55, 1, 0.45, 1), template=True),
            obj("Danger", [stretch(), image((1, 0.1, 0.08, 0.35))], template=True),
            *[text(name, "", (0, 0), (900, 150), font, color, template=True) for name, font, color in praise],
            text("Moves", "", (0, -420), (600, 110), 64),
        ]),
        # Fills over the time it is given, with the out-of-moves text.
        obj("Warning", [rect((0.5, 0), (0.5, 0), (0, 160), (700, 40)), image((1, 0.2, 0.15, 0.85), "Circle"),
                        comp("DangerEffect", textOutOFMoves=hud + "/OutOfMoves")]),
        text("OutOfMoves", "OUT OF MOVES", (0, 240), (900, 120), 72, (1, 0.35, 0.3, 1), anchor=(0.5, 0),
             active=False),
    ]


TOTAL_LEVELS = 5
GOLD = (1, 0.74, 0.12, 1)
DIAMOND = (0.4, 1, 0.95, 1)
DIM = (0.02, 0.04, 0.12, 0.72)

core = {
    "name": "core",
    "objects": [
        obj("Root", [
            comp("LevelLoader", loadingScreen="Root/Canvas/Loading", totalLevels=TOTAL_LEVELS),
            comp("LevelingSystem", CurrentLevelText="Root/Canvas/Hud/CurrentLevel",
                 nextLevelText="Root/Canvas/Hud/NextLevel"),
            comp("CoreLoopUi", commonLevel="Root", WinPanel="Root/Canvas/WinPanel",
                 deathPanel="Root/Canvas/DeathPanel", hudCanvas="Root/Canvas/Hud"),
            comp("LevelProgressManager", slider="Root/Canvas/Hud/Progress"),
            comp("HapticManager"),
            # Here rather than on the win panel, so that the saved total it
            # keeps on TotalDiamonds shows through the whole level, not only
            # once the panel is up.
            comp("DiamondRewardSystem", flyingDiamond="Root/Canvas/FlyingDiamond",
                 panel="Root/Canvas/WinPanel/Card", nextButton="Root/Canvas/WinPanel/NextButton",
                 diamondCollectedText="Root/Canvas/WinPanel/Card/Reward/Collected",
                 totalDiamondsText="Root/Canvas/TotalDiamonds", coinMin=-80, coinMax=80),
        ], [
            obj("Canvas", [comp("Canvas", scaleWithScreenSize=True, referenceResolution=[1080, 1920],
                                matchWidthOrHeight=0, fitWholeLayout=True), stretch()], [
                # The level in a gold circle, the next one in a grey circle,
                # the run's progress in a pill between them.
                obj("Hud", [stretch()], [
                    obj("CurrentLevel", [rect((0.5, 1), (0.5, 1), (-345, -150), (124, 124)),
                                         image(GOLD, "Circle"), text_comp("1", 56)]),
                    obj("NextLevel", [rect((0.5, 1), (0.5, 1), (345, -150), (124, 124)),
                                      image((0.32, 0.35, 0.48, 0.9), "Circle"), text_comp("2", 56)]),
                    obj("Progress", [rect((0.5, 1), (0.5, 1), (0, -150), (520, 44)),
                                     comp("UiSlider", minValue=0, maxValue=1, value=0),
                                     image((0.05, 0.07, 0.2, 0.5), "Circle")], [
                        obj("Fill", [stretch(), image(GOLD, "Circle")]),
                    ]),
                    *feedback(),
                ]),
                # The card, with its banner and the reward, is the reward's
                # `panel`: it goes as a whole when the diamonds fly, and only
                # the dimmed scene stays under them.
                obj("WinPanel", [stretch(), image(DIM, target=True)], [
                    obj("Card", [stretch()], [
                        shape("Back", (0, -20), (900, 1060), (0.14, 0.17, 0.38, 1), "Rounded"),
                        *banner("LEVEL COMPLETE", (1, 0.58, 0.12, 1), 500),
                        obj("Reward", [rect((0.5, 0.5), (0.5, 0.5), (0, 60), (800, 480))], [
                            text("Caption", "REWARD", (0, 190), (700, 80), 48, (0.72, 0.78, 1, 1)),
                            shape("Icon", (0, 40), (110, 140), DIAMOND, "Diamond"),
                            text("Collected", "+0", (0, -140), (700, 180), 130, DIAMOND),
                        ]),
                    ]),
                    button("Root/Canvas/WinPanel/NextButton", "NEXT", (0, -400), "true", (0.22, 0.78, 0.32, 1)),
                ], active=False),
                # Sounds as it shows: the panel is created when first shown.
                obj("DeathPanel", [stretch(), image((0.14, 0.01, 0.03, 0.72), target=True),
                                   comp("PlayAudioClip", audioClip="lose")], [
                    shape("Card", (0, 40), (900, 800), (0.22, 0.1, 0.2, 1), "Rounded"),
                    *banner("LEVEL FAILED", (0.9, 0.22, 0.25, 1), 410),
                    text("Message", "Your crowd ran out", (0, 140), (800, 100), 50, (1, 0.8, 0.8, 1)),
                    button("Root/Canvas/DeathPanel/RetryButton", "RETRY", (0, -180), "false", (1, 0.5, 0.16, 1)),
                ], active=False),
                # The saved total in a pill at the top right, over the panels:
                # the reward's diamonds fly to it.
                # Wide enough for a five-digit total beside the icon.
                obj("DiamondBadge", [rect((1, 1), (1, 1), (-36, -250), (330, 92), (1, 1)),
                                     image((0.05, 0.07, 0.2, 0.4), "Circle")], [
                    shape("Icon", (52, 0), (54, 68), DIAMOND, "Diamond", anchor=(0, 0.5)),
                ]),
                text("TotalDiamonds", "0", (-66, -250), (230, 92), 52, anchor=(1, 1), align="MiddleRight",
                     pivot=(1, 1)),
                obj("FlyingDiamond", [rect((0.5, 0.5), (0.5, 0.5), (0, 100), (64, 80)), image(DIAMOND, "Diamond"),
                                      comp("CoinMovingUi", toTransform="Root/Canvas/TotalDiamonds", speed=2400,
                                           delay=0.15)], template=True),
                obj("Loading", [stretch(), image((0.1, 0.12, 0.28, 1), target=True)], [
                    text("Title", "THRONG", (0, 220), (1000, 220), 140, GOLD),
                    obj("Crowd", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (480, 70))], [
                        shape(f"Runner{i + 1}", (-180 + 90 * i, 0), (64, 64), c, "Circle")
                        for i, c in enumerate([(0.3, 0.55, 1, 1), (0.2, 0.45, 0.95, 1), (0.35, 0.7, 1, 1),
                                               (0.2, 0.45, 0.95, 1), (0.3, 0.55, 1, 1)])
                    ]),
                    text("Label", "LOADING\u2026", (0, -200), (800, 120), 56, (0.8, 0.85, 1, 1)),
                ]),
            ]),
        ]),
        obj("Audio", [comp("AudioManager", fxSource="Audio/Fx")], [obj("Fx")]),
    ],
}

json.dump(core, sys.stdout, indent=1)
sys.stdout.write("\n")
