#!/usr/bin/env python3
"""The chart of the leaders on the HTML ranking page, as a browser shows it.

Keeps a history of six runs of a small game whose leaders change, then
opens the ranking page in headless Chromium: the chart is inline SVG in the
page's DOM with one line, one legend label and one marker shape per leader,
no script and the page's policy unchanged, no policy violation reported,
and the screenshot shows every line's colour. Its text is the page's: a
leader's long name holding 0x7F is shown in the legend as in the table, the
values are grouped as in the table, every label lies inside the chart as
Chromium lays it out, and every colour is one of the page's palette, on
its black. The same page without /HISTORY has no chart. tidy validates the
page.

Usage: chart_test.py SLVICTOR SLGAME [SCREENSHOT]
SCREENSHOT (optional) keeps the screenshot (docs/ranking-chart.png).
Exit 77 (skipped) when a tool is missing outside CI; in CI a missing tool
fails the test.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from browser import Browser  # noqa: E402
from checks import check, finish, need_tools, program  # noqa: E402

# As the game's description spells them; Rigel's name is long and holds 0x7F.
LEADERS = ["Vega", "Altair", "Deneb", "Rigel the Magnificent\\x7FTerror of Orion", "Sirius"]
SHOWN = [name.replace("\\x7F", " ") for name in LEADERS]  # as the table shows them
PALETTE = {"#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
           "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"}
# Each text of the chart against the chart's box, as Chromium lays them out.
LABELS = """(() => {
  const svg = document.querySelector('svg').getBoundingClientRect();
  return [...document.querySelectorAll('svg text')].map(t => { const r = t.getBoundingClientRect();
    return {text: t.textContent, inside: r.left >= svg.left && r.right <= svg.right && r.top >= svg.top &&
            r.bottom <= svg.bottom}; });
})()"""
COLOURS = [(0xff, 0xff, 0x55), (0xff, 0x55, 0x55), (0x55, 0xff, 0x55), (0xff, 0x55, 0xff), (0x55, 0xff, 0xff)]
POLICY = "default-src 'none'; style-src 'unsafe-inline'"


def game(day, values):
    lines = [f"config fallbackDay=366 gameDay={day}"]
    for k, (name, value) in enumerate(zip(LEADERS + ["Wezen"], values), start=1):
        lines.append(f'user {k} name="{name}" active=1 experience={value} shipNumber={k}')
        lines.append(f"ship {k} active=1 owner={k} shipType={k}")
    return "\n".join(lines) + "\n"


def chromium(work, *arguments):
    command = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--enable-logging=stderr", "--v=0", f"--user-data-dir={os.path.join(work, 'chromium')}",
               *arguments]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=90)


def png_pixels(path):
    """The RGB pixels of an 8-bit, non-interlaced RGB or RGBA PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height, kind = 8, b"", 0, 0, 0
    while at < len(data):
        length, tag = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and kind in (2, 6) and interlace == 0, (depth, kind, interlace)
        elif tag == b"IDAT":
            idat += body
        at += 12 + length
    size = 3 if kind == 2 else 4
    raw, stride = zlib.decompress(idat), width * size
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind_of_filter, row = line[0], bytearray(line[1:])
        for x in range(stride):
            a = row[x - size] if x >= size else 0
            b, c = previous[x], previous[x - size] if x >= size else 0
            if kind_of_filter == 1:
                row[x] = (row[x] + a) & 255
            elif kind_of_filter == 2:
                row[x] = (row[x] + b) & 255
            elif kind_of_filter == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind_of_filter == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        previous = row
    counts = {}
    for row in rows:
        for x in range(0, stride, size):
            pixel = tuple(row[x:x + 3])
            counts[pixel] = counts.get(pixel, 0) + 1
    return counts


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    slvictor, slgame = sys.argv[1], sys.argv[2]
    need_tools("faketime", "chromium", "tidy")
    work = tempfile.mkdtemp()
    try:
        # Six runs, a day apart: the leaders overtake each other.
        for k in range(6):
            values = [1000 + 900 * k, 4000 + 300 * k, 2500 + 600 * k * (k % 2), 3000 - 200 * k, 500 + 1000 * k, 10]
            with open(os.path.join(work, "game.txt"), "w") as f:
                f.write(game(400 + k, values))
            shutil.rmtree(os.path.join(work, "GAME"), ignore_errors=True)
            subprocess.run([*program(slgame), "build", "game.txt", "GAME"], cwd=work, check=True,
                           stdout=subprocess.DEVNULL)
            run = subprocess.run(["faketime", "-f", f"@2026-12-{10 + k:02d} 22:00:00", *program(slvictor), "/DP:GAME",
                                  "/DAY:A", "/HTML", "/HISTORY"], cwd=work, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, env=dict(os.environ, DONT_FAKE_MONOTONIC="1"))
            check(run.returncode == 0, f"run {k}: exit {run.returncode}: {run.stdout.decode(errors='replace')}")
        page = os.path.join(work, "SLX1BULL.HTM")
        text = open(page, encoding="utf-8").read()
        check(text.count("<svg") == 1, "one chart on the page")
        check("<script" not in text.lower(), "no script")
        check(f'content="{POLICY}"' in text, "the page's policy unchanged")
        tidy = subprocess.run(["tidy", "-q", "-e", page], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        check(tidy.returncode == 0, "tidy: " + tidy.stdout.decode(errors="replace"))

        dom = chromium(work, "--dump-dom", "file://" + page)
        check(dom.returncode == 0, f"chromium --dump-dom: exit {dom.returncode}")
        tree = dom.stdout.decode("utf-8")
        svg = tree[tree.find("<svg"):tree.find("</svg>")]
        check(svg != "", "the chart is in the browser's DOM")
        lines = re.findall(r'<path d="M[^"]*" fill="none" stroke="(#[0-9A-F]{6})" stroke-width="2"', svg)
        check(len(lines) == len(LEADERS), f"one line per leader: {lines}")
        for name in SHOWN:
            check(f">{name}</text>" in svg, f"legend label of {name}")
            check(f">{name} " in tree[:tree.find("<svg")], f"{name} in the table")
        check("\x7f" not in text, "0x7F is written into the page")
        check(">5,500</text>" in svg and ">0</text>" in svg, "the values' axis is not grouped as the table: " +
              ", ".join(re.findall(r">([-0-9,]+)</text>", svg)))
        colours = set(re.findall(r'(?:fill|stroke)="(#[0-9A-Fa-f]{6})"', svg))
        check(colours <= PALETTE, f"colours not of the page's palette: {sorted(colours - PALETTE)}")
        check(re.search(r'<svg[^>]*>(<title>[^<]*</title>)?<rect [^>]*fill="#000000"', svg) is not None,
              "the chart's background is not the page's black")
        try:
            with Browser("file://" + page, 1000, 1400) as browser:
                labels = browser.evaluate(LABELS)
            check(len(labels) >= len(LEADERS) + 3, f"the chart's texts: {labels}")
            for label in labels:
                check(label["inside"], f"the label {label['text']!r} is cut at the chart's edge")
        except (AssertionError, OSError) as error:
            check(False, f"chromium over its DevTools pipe: {error}")
        check(svg.count("<circle") >= 6 and svg.count("<rect") >= 7, "markers of the first two lines at every run")
        check("Refused to" not in dom.stderr.decode(errors="replace"), "no policy violation: " +
              dom.stderr.decode(errors="replace")[-500:])

        shot = os.path.join(work, "chart.png")
        result = chromium(work, "--hide-scrollbars", "--window-size=800,900", f"--screenshot={shot}",
                          "file://" + page)
        check(result.returncode == 0 and os.path.exists(shot), "chromium --screenshot")
        if os.path.exists(shot):
            counts = png_pixels(shot)
            for name, colour in zip(LEADERS, COLOURS):
                seen = sum(n for pixel, n in counts.items() if all(abs(p - q) <= 8 for p, q in zip(pixel, colour)))
                check(seen >= 40, f"the line of {name} drawn in {colour}: {seen} pixels")
            if len(sys.argv) == 4:
                shutil.copy(shot, sys.argv[3])

        # Without /HISTORY the page is as it always was.
        subprocess.run(["faketime", "-f", "@2026-12-20 22:00:00", *program(slvictor), "/DP:GAME", "/DAY:A", "/HTML"],
                       cwd=work, stdout=subprocess.DEVNULL, env=dict(os.environ, DONT_FAKE_MONOTONIC="1"))
        check("<svg" not in open(page, encoding="utf-8").read(), "no chart without /HISTORY")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    finish("the leaders' chart in a browser")


if __name__ == "__main__":
    main()
