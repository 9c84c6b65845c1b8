#!/usr/bin/env python3
"""Starts a new level, and writes the steering traces the tests and the
session recordings play.

The scene files under assets/scenes/ are the levels; edit them there. This
tool writes a first version of a new one, laid out as one of the shipped
levels was (tools/levelkit/levels.py holds their content), for you to edit
from then on. It places objects along the track by the game's own curve,
which it asks the built `throng` binary for (`throng track-sample`).

    tools/levelgen.py list
    tools/levelgen.py new mylevel --like level3 --out assets/scenes/mylevel.json
    tools/levelgen.py trace level1 good --out level1-good.json
"""

import argparse
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from levelkit import builders, levels, steering  # noqa: E402
from levelkit.track import EngineSampler, SamplerError, Track  # noqa: E402


class UsageError(Exception):
    pass


def level_named(name):
    if name not in levels.LEVELS:
        raise UsageError(f"no level {name!r} (the levels: {', '.join(levels.LEVELS)})")
    return levels.check(levels.LEVELS[name])


def write(text, out, force):
    """To stdout, or whole to the file `out`: never a half-written file, and
    never over one that exists unless `force`, since the scene files are
    edited by hand and in the editor."""
    if out is None or out == "-":
        sys.stdout.write(text)
        return
    if os.path.exists(out) and not force:
        raise UsageError(f"{out} exists; give --force to write over it")
    folder = os.path.dirname(os.path.abspath(out))
    if not os.path.isdir(folder):
        raise UsageError(f"{out}: there is no folder {folder}")
    fd, part = tempfile.mkstemp(dir=folder, prefix=".levelgen-", suffix=".part")
    try:
        with os.fdopen(fd, "w") as f:
            f.write(text)
        os.replace(part, out)
    except BaseException:
        os.unlink(part)
        raise


def cmd_list(args):
    for level in levels.LEVELS.values():
        pairs = sum(isinstance(g, levels.Pair) for g in level.gates)
        plans = ", ".join(["auto"] + list(level.plans))
        print(f"{level.name}: track to z {level.knots[-1][1]} at speed {level.speed}, {level.start_runners} "
              f"runner(s) at the start; {len(level.gates) - pairs} gate(s) and {pairs} pair(s), "
              f"{len(level.opponents)} opponent(s), {len(level.traps)} trap(s), {len(level.diamonds)} diamond(s); "
              f"plans: {plans}")


def cmd_new(args):
    level = level_named(args.like)
    track = Track.through(level.knots, EngineSampler(args.throng))
    scene = builders.scene(level, track, name=args.name)
    write(json.dumps(scene, indent=1) + "\n", args.out, args.force)


def cmd_trace(args):
    level = level_named(args.level)
    plan = steering.plan_of(level, args.plan)
    if not 0 <= args.start < args.end:
        raise UsageError(f"--start {args.start} and --end {args.end}: the press must come at 0 or later, before the end")
    track = Track.through(level.knots, EngineSampler(args.throng))
    write(json.dumps(steering.trace(level, track, plan, args.start, args.end)) + "\n", args.out, args.force)


def parser():
    p = argparse.ArgumentParser(
        prog="levelgen.py", description=__doc__.split("\n\n")[0].replace("\n", " "),
        epilog="Each command has its own --help.")
    p.add_argument("--throng", metavar="BINARY", default=None,
                   help="the throng binary that samples tracks (default: $THRONG_BINARY, else the checkout's "
                        "build/release/throng)")
    verbs = p.add_subparsers(dest="verb", required=True, metavar="COMMAND")

    v = verbs.add_parser("list", help="the levels it can lay a new one out as, and their plans",
                         description="One line per level: its track, crowd and content, and its steering plans.")
    v.set_defaults(run=cmd_list)

    v = verbs.add_parser("new", help="write a scene for a new level",
                         description="Writes a scene named NAME with the content and track of another level, "
                                     "to edit from there.")
    v.add_argument("name", metavar="NAME", help="the new scene's name")
    v.add_argument("--like", metavar="LEVEL", default="level1", help="lay it out as this level (default level1)")
    v.add_argument("--out", metavar="FILE", help="write here (default: stdout); refuses a file that exists")
    v.add_argument("--force", action="store_true", help="write over FILE if it exists")
    v.set_defaults(run=cmd_new)

    v = verbs.add_parser("trace", help="write a steering trace for simulate --input",
                         description="Writes an input trace that steers LEVEL by PLAN: a press, drags of at most "
                                     f"{steering.MAX_DRAG} pixels every {steering.STEP_SECONDS} s to hold each "
                                     "offset, and a release.")
    v.add_argument("level", metavar="LEVEL")
    v.add_argument("plan", metavar="PLAN", help="one of the level's plans (see list), or auto: the better gate of "
                                                "each pair, clear of each trap")
    v.add_argument("--start", type=float, default=0.5, help="the press, in seconds (default 0.5)")
    v.add_argument("--end", type=float, default=45.0, help="the release, in seconds (default 45)")
    v.add_argument("--out", metavar="FILE", help="write here (default: stdout); refuses a file that exists")
    v.add_argument("--force", action="store_true", help="write over FILE if it exists")
    v.set_defaults(run=cmd_trace)
    return p


def main(argv=None):
    args = parser().parse_args(argv)
    try:
        args.run(args)
    except (UsageError, levels.LevelError, SamplerError, steering.PlanError, OSError) as e:
        print(f"levelgen.py {args.verb}: {e}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
