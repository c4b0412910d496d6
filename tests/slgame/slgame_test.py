#!/usr/bin/env python3
"""slgame's command line: --help on standard output, dumps that find the
game's files in any case, and a clear failure on a directory with no game.

Usage: slgame_test.py SLGAME SAMPLE_GAME
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import check, finish  # noqa: E402


def run(*args, cwd=None):
    return subprocess.run([SLGAME, *args], cwd=cwd, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def test_help():
    # (arguments, exit code, usage on standard output)
    for args, code, on_stdout in ((["--help"], 0, True), (["-h"], 0, True),
                                  ([], 2, False), (["--help", "x"], 2, False), (["dump"], 2, False)):
        r = run(*args)
        usage, other = (r.stdout, r.stderr) if on_stdout else (r.stderr, r.stdout)
        check(r.returncode == code, f"slgame {args}: exit {r.returncode}, want {code}")
        check(usage.startswith("usage: slgame build") and all(w in usage for w in ("dump", "generate", "--seed")),
              f"slgame {args}: no usage on {'stdout' if on_stdout else 'stderr'}: {usage!r}")
        check(other == "", f"slgame {args}: unexpected output {other!r}")


def test_dump(work):
    game = os.path.join(work, "GAME")
    r = run("build", SAMPLE, game)
    if not check(r.returncode == 0, f"build failed: {r.stderr}"):
        return
    reference = run("dump", game).stdout
    check("user 1 " in reference and "log " in reference, "the sample's dump holds no users or log")

    # The same game under other spellings of its names.
    for label, spell in (("lower", str.lower), ("mixed", str.capitalize)):
        copy = os.path.join(work, label)
        os.makedirs(copy)
        for name in os.listdir(game):
            shutil.copy(os.path.join(game, name), os.path.join(copy, spell(name)))
        r = run("dump", copy)
        check(r.returncode == 0 and r.stdout == reference and r.stderr == "",
              f"dump of the {label}-case game: exit {r.returncode}, {len(r.stdout)} bytes, {r.stderr!r}")

    # Directories that hold no game: empty, or every file but the configuration.
    empty = os.path.join(work, "empty")
    os.makedirs(empty)
    partial = os.path.join(work, "partial")
    shutil.copytree(game, partial)
    os.remove(os.path.join(partial, "SLCFIG.DAT"))
    for directory in (empty, partial):
        r = run("dump", directory)
        check(r.returncode != 0, f"dump of {directory}: exit 0")
        check(r.stdout == "", f"dump of {directory} printed {r.stdout[:80]!r}")
        check(f"slgame: {directory} holds no game" in r.stderr and "SLCFIG.DAT" in r.stderr,
              f"dump of {directory}: message {r.stderr!r}")


SLGAME, SAMPLE = sys.argv[1:3]
test_help()
with tempfile.TemporaryDirectory() as work:
    test_dump(work)
finish("slgame")
