#!/usr/bin/env python3
"""The ANSI bulletins in xterm.js, the terminal of most web BBS clients.

Makes the ranking and journal bulletins of the sample game, the game with
every colour (tests/viewer/forms.game), the ranking fixture of the
end-to-end tests (long names, the 21-character title, corporation 100) and
a game whose names hold control characters, in every mode, and the movers
and hall of fame of a history of that fixture; feeds each .ANS, decoded
from code page 437, to xterm.js headless at 80 x 25 after 20 lines of
earlier output and compares its cells with those headless Chromium shows of
the .HTM of the same run. xterm.js must meet no control or sequence it has
no handler for, and the bulletin holds no code but the clear, the home and
colours (SGR).

Usage: xterm_test.py SLVICTOR SLGAME SAMPLE_GAME FORMS_GAME RANKS_GAME
xterm.js comes from ./setup --tests (tests/viewer/xterm/node_modules).
Exit 77 (skipped) when a tool is missing outside CI; in CI (CI=true) a
missing tool fails the test.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from checks import SKIP, check, failures, finish, need_tools, program  # noqa: E402
from cells import first_difference, normal  # noqa: E402
from forms_test import decode_html, read, run  # noqa: E402

XTERM = os.path.join(HERE, "xterm")
EARLIER = "".join(f"earlier output, line {k}\r\n" for k in range(1, 21))
# What an ANSI bulletin may hold besides text and CR LF: its head (clear
# and home) and colours.
CODE = re.compile(r"\x1b\[2J|\x1b\[H|\x1b\[[0-9;]*m")
HOSTILE = r"""config fallbackDay=366 gameDay=400
user 1 name="Bell\x07Back\x08Tab\x09" active=1 experience=50 shipNumber=1
user 2 name="Esc\x1B[2J\x1B]0;x\x07 Can\x18Em\x19" active=1 experience=40 shipNumber=1
user 3 name="Del\x7F\x0E\x0F\x0B\x0C" active=1 experience=30 shipNumber=1
ship 1 active=1 owner=1 shipType=2
log "~cHi \x1B[5m\x07\x18\x19 ~Bthere"
"""


def xterm_available():
    if os.path.exists(os.path.join(XTERM, "node_modules", "@xterm", "headless", "package.json")):
        return
    message = "xterm.js headless is not installed in tests/viewer/xterm: run ./setup --tests"
    if os.environ.get("CI") == "true":
        sys.exit("FAIL: " + message)
    print("SKIP: " + message)
    sys.exit(SKIP)


def xterm_cells(items):
    """The cells xterm.js shows of each (name, .ANS bytes)."""
    feed = [{"name": name, "earlier": EARLIER, "text": data.decode("cp437")} for name, data in items]
    result = subprocess.run(["node", os.path.join(XTERM, "cells.js")], cwd=XTERM, input=json.dumps(feed).encode(),
                            stdout=subprocess.PIPE, timeout=120, check=True)
    return json.loads(result.stdout)


def pairs_of_run(work, bases):
    return [(base, read(os.path.join(work, base + ".ANS")), os.path.join(work, base + ".HTM")) for base in bases]


def compare(work, pairs):
    shown = {r["name"]: r for r in xterm_cells([(name, data) for name, data, _ in pairs])}
    for name, data, page in pairs:
        text = data.decode("cp437")
        codes = [c for c in re.findall(r"\x1b[^a-zA-Z]*[a-zA-Z]?", text) if not CODE.fullmatch(c)]
        check(text.startswith("\x1b[2J\x1b[H"), f"{name}: does not start with the clear and the home")
        check(not codes, f"{name}: codes besides the clear, the home and colours: {codes[:5]}")
        controls = sorted({f"0x{ord(c):02x}" for c in CODE.sub("", text).replace("\r\n", "")
                           if ord(c) < 32 or ord(c) == 127})
        check(not controls, f"{name}: controls besides CR LF: {controls}")
        terminal = shown[name]
        check(not terminal["unhandled"], f"{name}: xterm.js met {terminal['unhandled'][:5]}")
        try:
            cells, _ = decode_html(page, work)
        except (AssertionError, subprocess.TimeoutExpired) as error:
            failures.append(f"{name}: {error}")
            continue
        ansi = normal([[tuple(c) for c in row] for row in terminal["rows"]])
        html = normal(cells)
        check(ansi == html, f"{name}: xterm.js differs from the page at {first_difference(html, ansi)}")


def bulletins(slvictor, slgame, work, label, description):
    game_dir = f"GAME-{label}"
    subprocess.run([*slgame, "build", description, os.path.join(work, game_dir)], check=True,
                   stdout=subprocess.DEVNULL)
    pairs = []
    for mode in ("BYRANK", "BYTITLE", "BYCALC"):
        ranking, journal = f"{label[:3]}{mode[2:]}".upper(), f"J{label[:3]}{mode[2:]}".upper()
        run(slvictor, work, game_dir, ["/ANSI", "/HTML", "/JOURNAL", f"/MODE:{mode}", f"/BLTNAME:{ranking}",
                                       f"/JNLNAME:{journal}"])
        pairs += pairs_of_run(work, [ranking, journal])
    return pairs


def history(slvictor, slgame, work, ranks):
    """Movers with climbs and falls, then the hall of fame of a game over."""
    folder = os.path.join(work, "history")
    os.makedirs(folder)
    with open(ranks) as f:
        game = f.read()
    moved = game.replace("experience=64", "experience=5000").replace("gameDay=397", "gameDay=400")
    pairs = []
    for k, (description, extra) in enumerate(((game, []), (moved, []), (moved, ["/ENDBYDATE:2020-01-01"]))):
        with open(os.path.join(folder, "game.txt"), "w") as f:
            f.write(description)
        shutil.rmtree(os.path.join(folder, "GAME"), ignore_errors=True)
        subprocess.run([*slgame, "build", "game.txt", "GAME"], cwd=folder, check=True, stdout=subprocess.DEVNULL)
        env = dict(os.environ, LC_ALL="C", DONT_FAKE_MONOTONIC="1")
        subprocess.run(["faketime", "-f", f"@2024-03-{8 + k:02d} 12:00:00", *slvictor, "/DP:GAME", "/DAY:A",
                        "/ANSI", "/HTML", "/HISTORY", *extra], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                       stdin=subprocess.DEVNULL)
        if k == 1:
            for base in ("SLX1MOVE",):
                os.rename(os.path.join(folder, base + ".ANS"), os.path.join(folder, "MOVED.ANS"))
                os.rename(os.path.join(folder, base + ".HTM"), os.path.join(folder, "MOVED.HTM"))
    moves = read(os.path.join(folder, "MOVED.ANS"))
    check(re.search(rb"\+\d", moves) and re.search(rb" -\d", moves), "the movers of the history climb and fall")
    return pairs_of_run(folder, ["MOVED", "SLX1FAME"])


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    slvictor, slgame = program(sys.argv[1]), program(sys.argv[2])
    need_tools("faketime", "chromium", "node")
    xterm_available()
    with tempfile.TemporaryDirectory() as work:
        hostile = os.path.join(work, "hostile.game")
        with open(hostile, "w") as f:
            f.write(HOSTILE)
        pairs = []
        for label, description in (("sample", sys.argv[3]), ("forms", sys.argv[4]), ("ranks", sys.argv[5]),
                                   ("hostile", hostile)):
            pairs += bulletins(slvictor, slgame, work, label, description)
        pairs += history(slvictor, slgame, work, sys.argv[5])
        compare(work, pairs)
        print(f"{len(pairs)} bulletins compared")
    finish("xterm.js shows every ANSI bulletin as the page shows it")


if __name__ == "__main__":
    main()
