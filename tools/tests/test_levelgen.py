"""The level generator: what it writes plays in the game, it places by the
engine's curve, its traces hold their plans, and bad input stops it with a
message that says what is wrong and leaves files as they were.

Runs from ctest, with THRONG_BINARY naming the built game; on its own:
    THRONG_BINARY=build/release/throng python3 tools/tests/test_levelgen.py
"""

import io
import json
import os
import subprocess
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, TOOLS)
import levelgen  # noqa: E402
from levelkit import levels, steering  # noqa: E402
from levelkit.levels import Gate, Level, Opponent, Pair, Spot  # noqa: E402
from levelkit.track import EngineSampler, Track, default_binary  # noqa: E402

BINARY = default_binary()


def run_levelgen(*args):
    """Exit status, stdout and stderr of the front end."""
    out, err = io.StringIO(), io.StringIO()
    with redirect_stdout(out), redirect_stderr(err):
        try:
            status = levelgen.main(["--throng", BINARY, *args])
        except SystemExit as e:  # argparse's own exits
            status = e.code
    return status, out.getvalue(), err.getvalue()


class NewLevel(unittest.TestCase):
    def test_writes_a_scene_the_game_plays_on_the_knots_it_was_given(self):
        with tempfile.TemporaryDirectory(prefix="throng-levelgen-") as d:
            out = os.path.join(d, "mylevel.json")
            status, _, err = run_levelgen("new", "mylevel", "--like", "level3", "--out", out)
            self.assertEqual(status, 0, err)
            with open(out) as f:
                scene = json.load(f)
            self.assertEqual(scene["name"], "mylevel")
            track = next(o for o in scene["objects"] if o["name"] == "Track")
            points = track["components"][0]["fields"]["controlPoints"]
            # Every third control point is a knot: the track passes through each.
            self.assertEqual([(p[0], p[2]) for p in points[::3]], levels.LEVELS["level3"].knots)

            played = subprocess.run([BINARY, "simulate", out, "--frames", "30", "--data-dir", os.path.join(d, "data")],
                                    capture_output=True, text=True)
            self.assertEqual(played.returncode, 0, played.stderr)
            self.assertEqual(played.stderr, "")
            self.assertIn(f"played {out} through the core scene", played.stdout)

    def test_never_writes_over_a_file_unless_forced(self):
        with tempfile.TemporaryDirectory(prefix="throng-levelgen-") as d:
            out = os.path.join(d, "edited.json")
            with open(out, "w") as f:
                f.write("a designer's edits")
            status, _, err = run_levelgen("new", "edited", "--out", out)
            self.assertEqual(status, 2)
            self.assertIn(f"{out} exists; give --force", err)
            with open(out) as f:
                self.assertEqual(f.read(), "a designer's edits")

            status, _, err = run_levelgen("new", "edited", "--out", out, "--force")
            self.assertEqual(status, 0, err)
            with open(out) as f:
                self.assertEqual(json.load(f)["name"], "edited")
            self.assertEqual(os.listdir(d), ["edited.json"])  # no part-written file left

    def test_stops_with_a_message_on_what_it_cannot_do(self):
        cases = [
            (["new", "x", "--like", "level9"], "no level 'level9' (the levels: level1, level2"),
            (["trace", "level2", "good"], "level2 has no plan 'good' (it has: auto)"),
            (["trace", "level1", "good", "--start", "50"], "--start 50.0 and --end 45.0"),
            (["new", "x", "--out", "/nonexistent/x.json"], "/nonexistent/x.json: there is no folder /nonexistent"),
            (["--throng", "/nonexistent/throng", "new", "x"],
             "cannot run /nonexistent/throng (No such file or directory): build it with ./throng build"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                status, out, err = run_levelgen(*args)
                self.assertEqual(status, 2)
                self.assertEqual(out, "")
                self.assertIn(message, err)

    def test_every_command_has_help(self):
        for args in (["--help"], ["new", "--help"], ["list", "--help"], ["trace", "--help"]):
            with self.subTest(args=args):
                status, out, _ = run_levelgen(*args)
                self.assertEqual(status, 0)
                self.assertIn("usage: levelgen.py", out)
        top = run_levelgen("--help")[1]
        for verb in ("list", "new", "trace"):
            self.assertRegex(top, rf"\n +{verb} +\w")


class Placement(unittest.TestCase):
    def test_beside_a_straight_track(self):
        track = Track.through([(0, 0), (0, 30), (0, 60)], EngineSampler(BINARY))
        self.assertEqual(track.place(-1.6, 25), ([-1.6, 0, 25.0], [0, 0.0, 0]))
        self.assertEqual(track.follower_legs()[-1], (60, 60.0))

    def test_turns_with_the_track_as_the_follower_does(self):
        # The track bends right (towards +x), so a spot on it faces right of
        # straight ahead, and `side` is across the track, not across the world.
        track = Track.through([(0, 0), (0, 20), (20, 40), (20, 60)], EngineSampler(BINARY))
        (x, _, z), (_, heading, _) = track.place(0, 30)
        (xs, _, zs), _ = track.place(2, 30)
        self.assertGreater(heading, 30)
        self.assertLess(heading, 60)
        self.assertAlmostEqual(((xs - x) ** 2 + (zs - z) ** 2) ** 0.5, 2, places=2)
        self.assertLess(zs, z)  # right of a track heading right is back in z


class Steering(unittest.TestCase):
    def test_a_trace_holds_each_offset_from_its_z_on(self):
        level = Level(name="straight", knots=[(0, 0), (0, 50), (0, 100)], speed=10)
        track = Track.through(level.knots, EngineSampler(BINARY))
        ev = steering.trace(level, track, [(0, 0), (20, 1.5)], start=0.5, end=6.0)
        gain = level.drag_speed * 0.02 * 5 / 6
        self.assertEqual(ev[0], {"t": 0.5, "type": "down", "x": 540, "y": 500})
        self.assertEqual(ev[-1]["type"], "up")
        self.assertEqual(ev[-1]["t"], 6.0)
        moves = ev[1:-1]
        # 20 units at 10 a second after the press at 0.5.
        self.assertGreaterEqual(moves[0]["t"], 2.5)
        self.assertLess(moves[0]["t"], 2.5 + 2 * steering.STEP_SECONDS)
        xs = [540] + [e["x"] for e in moves]
        self.assertTrue(all(0 < b - a <= steering.MAX_DRAG for a, b in zip(xs, xs[1:])))
        self.assertAlmostEqual(xs[-1], 540 + 1.5 / gain, delta=0.5)

    def test_the_good_plan_takes_the_better_gate_and_passes_traps_on_their_other_side(self):
        level = Level(name="t", knots=[(0, 0), (0, 100)], gates=[Pair("G", 40, left=-5, right=+10)],
                      traps=[Spot(70, -2.6)])
        self.assertEqual(steering.good_plan(level), [(0, 0), (28, 1.6), (63, 1.8), (80, 0)])


class LevelData(unittest.TestCase):
    def test_the_shipped_levels_pass_their_checks(self):
        for level in levels.LEVELS.values():
            levels.check(level)

    def test_bad_data_names_the_level_and_the_field(self):
        base = dict(name="bad", knots=[(0, 0), (0, 50), (0, 100)])
        cases = [
            (dict(knots=[(0, 0)]), "levels.py: bad: knots: a track needs at least 2 knots"),
            (dict(knots=[(0, 0), (0, 50), (3, 40)]), "levels.py: bad: knots[2]: z 40 is not beyond the knot before"),
            (dict(gates=[Gate("G", 12, 5), Pair("P", 120, 1, -1)]), "bad: gates[1]: z 120 is off the track (z 0 to 100)"),
            (dict(gates=[Pair("G", 12, 5, -5)], opponents=[Opponent("GLeft", 30, 4)]),
             "bad: opponents[0]: the name GLeft is taken by gates[0]"),
            (dict(diamonds=[Spot(-1, 0)]), "bad: diamonds[0]: z -1 is off the track"),
            (dict(plans={"good": []}), "bad: plans['good']: an empty plan"),
            (dict(speed=0), "bad: speed: 0 is not above 0"),
            (dict(start_runners=0), "bad: start_runners: 0: the crowd starts with at least 1"),
        ]
        for change, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(levels.LevelError) as caught:
                    levels.check(Level(**{**base, **change}))
                self.assertIn(message, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
