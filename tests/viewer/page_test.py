#!/usr/bin/env python3
"""The HTML page never wraps a bulletin line, as headless Chromium lays it out.

A game whose ranking lines are 79, 80 and 98 columns wide (names of 30, 32
and 50 characters, destroyed ships): the page's <pre> holds as many
rendered rows as it has lines, in a window of 1000 x 1400 (where eighty
cells once wrapped at 79) and in a narrow one of 400 x 900, which scrolls
sideways instead.

Usage: page_test.py SLVICTOR SLGAME
Exit 77 (skipped) when a tool is missing outside CI; in CI a missing tool
fails the test.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from browser import Browser  # noqa: E402
from checks import check, failures, finish, need_tools, program  # noqa: E402

NAMES = ["N" * 30, "E" * 32, "L" * 50]
# The <pre>'s rendered rows: its content's height in lines of its own
# line height, and its text's lines.
ROWS = """(() => {
  const pre = document.querySelector('pre'), style = getComputedStyle(pre);
  const height = pre.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
  const text = pre.textContent, lines = text.split('\\n').length - (text.endsWith('\\n') ? 1 : 0);
  return {rows: Math.round(height / parseFloat(style.lineHeight)), lines: lines,
          scrolls: document.documentElement.scrollWidth > document.documentElement.clientWidth,
          widest: Math.max(...text.split('\\n').map(line => line.length))};
})()"""


def main():
    slvictor, slgame = program(sys.argv[1]), program(sys.argv[2])
    need_tools("faketime", "chromium")
    with tempfile.TemporaryDirectory() as work:
        lines = ["config fallbackDay=366 gameDay=400"]
        for k, name in enumerate(NAMES, start=1):
            lines.append(f'user {k} name="{name}" active=1 experience={100 * k} shipNumber={k}')
            lines.append(f"ship {k} active=0 owner={k}")
        with open(os.path.join(work, "game.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run([*slgame, "build", "game.txt", "GAME"], cwd=work, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["faketime", "-f", "@2024-03-08 12:00:00", *slvictor, "/DP:GAME", "/DAY:A", "/HTML"],
                       cwd=work, check=True, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                       env=dict(os.environ, DONT_FAKE_MONOTONIC="1"))
        page = "file://" + os.path.join(work, "SLX1BULL.HTM")
        for width, height in ((1000, 1400), (400, 900)):
            try:
                with Browser(page, width, height) as browser:
                    shown = browser.evaluate(ROWS)
            except (AssertionError, OSError) as error:
                failures.append(f"{width}x{height}: {error}")
                continue
            check(shown["widest"] == 98, f"{width}x{height}: the widest line has {shown['widest']} columns, not 98")
            check(shown["rows"] == shown["lines"],
                  f"{width}x{height}: {shown['rows']} rows shown for {shown['lines']} lines: a line wraps")
            if width == 400:
                check(shown["scrolls"], "400x900: the page does not scroll sideways")
    finish("the page wraps no bulletin line")


if __name__ == "__main__":
    main()
