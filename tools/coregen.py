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


def text(name, value, pos, size, font=64, color=(1, 1, 1, 1), anchor=(0.5, 0.5)):
    return obj(name, [rect(anchor, anchor, pos, size), comp("UiText", text=value, fontSize=font, color=list(color))])


def button(name, label, pos, arg, color):
    return obj(name, [
        rect((0.5, 0.5), (0.5, 0.5), pos, (560, 170)),
        comp("UiImage", color=list(color), raycastTarget=True),
        comp("UiButton", onClickTarget="Root", onClickComponent="CoreLoopUi", onClickOperation="restartTheLevel",
             onClickArg=arg),
    ], [text("Label", label, (0, 0), (540, 150), 72)])


TOTAL_LEVELS = 5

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
        ], [
            obj("Canvas", [comp("Canvas", scaleWithScreenSize=True, referenceResolution=[1080, 1920],
                                matchWidthOrHeight=0), stretch()], [
                obj("Hud", [stretch()], [
                    text("CurrentLevel", "1", (-330, -120), (160, 110), 64, anchor=(0.5, 1)),
                    text("NextLevel", "2", (330, -120), (160, 110), 64, anchor=(0.5, 1)),
                    obj("Progress", [rect((0.5, 1), (0.5, 1), (0, -120), (500, 36)),
                                     comp("UiSlider", minValue=0, maxValue=1, value=0),
                                     comp("UiImage", color=[1, 1, 1, 0.35], raycastTarget=False)]),
                ]),
                obj("WinPanel", [stretch(), comp("UiImage", color=[0.05, 0.1, 0.25, 0.75], raycastTarget=True),
                                 comp("DiamondRewardSystem", flyingDiamond="Root/Canvas/FlyingDiamond",
                                      panel="Root/Canvas/WinPanel/Reward", nextButton="Root/Canvas/WinPanel/NextButton",
                                      diamondCollectedText="Root/Canvas/WinPanel/Reward/Collected",
                                      totalDiamondsText="Root/Canvas/TotalDiamonds", coinMin=-80, coinMax=80)],
                    [
                        text("Title", "LEVEL COMPLETE", (0, 520), (1000, 160), 96, (1, 0.85, 0.2, 1)),
                        obj("Reward", [rect((0.5, 0.5), (0.5, 0.5), (0, 150), (800, 300))], [
                            text("Collected", "+0", (0, 0), (700, 200), 120, (0.4, 1, 0.95, 1)),
                        ]),
                        button("NextButton", "NEXT", (0, -420), "true", (0.2, 0.75, 0.3, 1)),
                    ], active=False),
                obj("DeathPanel", [stretch(), comp("UiImage", color=[0.25, 0.02, 0.02, 0.75], raycastTarget=True)], [
                    text("Title", "TRY AGAIN", (0, 420), (1000, 160), 110, (1, 0.4, 0.35, 1)),
                    button("RetryButton", "RETRY", (0, -420), "false", (0.9, 0.3, 0.25, 1)),
                ], active=False),
                text("TotalDiamonds", "0", (-160, -240), (240, 100), 64, (0.4, 1, 0.95, 1), anchor=(1, 1)),
                obj("FlyingDiamond", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (70, 70)),
                                      comp("UiImage", color=[0.4, 1, 0.95, 1], raycastTarget=False),
                                      comp("CoinMovingUi", toTransform="Root/Canvas/TotalDiamonds", speed=2400,
                                           delay=0.15)], template=True),
                obj("Loading", [stretch(), comp("UiImage", color=[0.1, 0.12, 0.2, 1], raycastTarget=True)], [
                    text("Label", "LOADING", (0, 0), (800, 200), 96),
                ]),
            ]),
        ]),
        obj("Audio", [comp("AudioManager", fxSource="Audio/Fx")], [obj("Fx")]),
    ],
}

json.dump(core, sys.stdout, indent=1)
sys.stdout.write("\n")
