#!/usr/bin/env python3
"""Records whole-session input traces by playing them: each level's steering
(tools/levelkit) starts when that level's game-started report comes,
and the panel button is clicked once the panel is up. The throng binary plays
the session so far to find those moments, one level at a time.

    tools/sessiongen.py wins 6 > tests/fixtures/traces/session-six-wins.json
    tools/sessiongen.py retry > tests/fixtures/traces/session-loss-then-retry.json
"""

import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from levelkit import levels, steering  # noqa: E402
from levelkit.track import EngineSampler, Track  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BINARY = os.environ.get("THRONG_BINARY", os.path.join(ROOT, "build", "release", "throng"))


def play(events, seconds):
    with tempfile.TemporaryDirectory() as d:
        trace = os.path.join(d, "t.json")
        report = os.path.join(d, "r.json")
        with open(trace, "w") as f:
            json.dump(events, f)
        subprocess.run([BINARY, "simulate", "0", "--input", trace, "--seconds", str(seconds), "--report", report],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(report) as f:
            return json.load(f)["calls"]


def calls_of(calls, facility, call):
    return [c for c in calls if c["facility"] == facility and c["call"] == call]


def shifted(events, t0):
    out = []
    for e in events:
        e = dict(e)
        e["t"] = round(e["t"] + t0, 3)
        out.append(e)
    return out


def level_trace(scene, plan):
    level = levels.LEVELS[f"level{scene}"]
    if plan == "best":
        # A level's own winning plan where good_plan does not win it.
        plan = "good" if "good" in level.plans else "auto"
    track = Track.through(level.knots, EngineSampler(BINARY))
    return steering.trace(level, track, steering.plan_of(level, plan), start=0.5, end=34.0)


def session(plans):
    """plans: list of (plan name, expected outcome) per level played."""
    events = []
    horizon = 0.0
    scenes = [1, 2, 3, 4, 5]
    scenex = 1
    for i, (plan, outcome) in enumerate(plans):
        started = calls_of(play(events, horizon + 6), "analytics", "gameStarted")
        t0 = started[i]["t"]
        before = len(events)
        events += shifted(level_trace(scenex, plan), t0)
        calls = play(events, t0 + 50)
        ends = calls_of(calls, "analytics", "gameFinished")
        if len(ends) <= i:
            raise SystemExit(f"level {i + 1} (scene {scenex}) did not end")
        end = ends[i]
        won = end["args"][0]
        if won != (outcome == "win"):
            raise SystemExit(f"level {i + 1} (scene {scenex}) ended {'won' if won else 'lost'}")
        button = "Root/Canvas/WinPanel/NextButton" if won else "Root/Canvas/DeathPanel/RetryButton"
        click_at = round(end["t"] + 0.5, 3)
        # The steering stops (finger lifted) before the panel's button is pressed.
        last = events[-1]
        events = events[:before] + [e for e in events[before:] if e["t"] < click_at - 0.2 and e["type"] != "up"]
        events.append({"t": round(click_at - 0.2, 3), "type": "up", "x": last["x"], "y": last["y"]})
        events.append({"t": click_at, "type": "click", "path": button})
        horizon = click_at + 3
        if won:
            scenex = scenex + 1 if scenex < 5 else 2
    return events


def main():
    kind = sys.argv[1] if len(sys.argv) > 1 else "wins"
    if kind == "wins":
        n = int(sys.argv[2]) if len(sys.argv) > 2 else 6
        plans = [("best", "win") for _ in range(n)]
    elif kind == "retry":
        plans = [("lose", "lose"), ("good", "win")]
    else:
        raise SystemExit("usage: sessiongen.py wins [N] | retry")
    json.dump(session(plans), sys.stdout)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
