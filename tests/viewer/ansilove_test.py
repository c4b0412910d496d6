#!/usr/bin/env python3
"""Renders the sample game's colour bulletins with ansilove, the viewer a
caller's BBS software stands in for, and checks what the caller would see.

Usage: ansilove_test.py SLVICTOR SLGAME SAMPLE_GAME
Exit 77 (skipped) when ansilove or faketime is missing outside CI; in CI
(CI=true) a missing tool fails the test.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import check, failures, finish, need_tools, program  # noqa: E402

FONT_WIDTH, FONT_HEIGHT = 8, 16  # ansilove's 80x25 font
COLUMNS = 80
FRIDAY = "@2024-03-08 12:00:00"
BLACK, DARK_GREY = (0, 0, 0), (85, 85, 85)  # the VGA palette



def read_png(path):
    """Width, height and the rows of RGB pixels of an 8-bit-or-less palette
    or truecolour PNG (what ansilove writes)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(f"{path}: not a PNG")
    pos, idat, palette = 8, b"", None
    width = height = depth = ctype = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if interlace:
                raise AssertionError(f"{path}: interlaced PNG")
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    raw = zlib.decompress(idat)
    rows, prev = [], bytearray(stride)
    for y in range(height):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = prev[i]
            c = prev[i - step] if i >= step else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if ctype == 3:
            per = 8 // depth
            idx = [(line[x // per] >> (8 - depth * (x % per + 1))) & ((1 << depth) - 1) for x in range(width)]
            rows.append([palette[i] for i in idx])
        elif ctype == 2 and depth == 8:
            rows.append([tuple(line[x * 3:x * 3 + 3]) for x in range(width)])
        else:
            raise AssertionError(f"{path}: PNG colour type {ctype} depth {depth} not expected")
    return width, height, rows


def text_rows(path):
    """Screen rows the plain text of a bulletin takes in an 80-column viewer."""
    rows = 0
    for line in open(path, "rb").read().split(b"\r\n")[:-1]:
        rows += max(1, -(-len(line) // COLUMNS))
    return rows


def render(kind, source, target):
    result = subprocess.run(["ansilove", "-q", "-t", kind, "-o", target, source],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if result.returncode != 0:
        raise AssertionError(f"ansilove -t {kind} {source} failed ({result.returncode}): "
                             f"{result.stdout.decode(errors='replace')}")
    return read_png(target)


def main():
    slvictor, slgame, sample = program(sys.argv[1]), program(sys.argv[2]), sys.argv[3]
    need_tools("ansilove", "faketime")
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([*slgame, "build", sample, os.path.join(work, "GAME")], check=True,
                       stdout=subprocess.DEVNULL)
        env = dict(os.environ, LC_ALL="C", DONT_FAKE_MONOTONIC="1")
        for mode in ("BYRANK", "BYTITLE", "BYCALC"):
            subprocess.run(["faketime", "-f", FRIDAY, *slvictor, "/DP:GAME", "/ASCII", "/ANSI", "/PCB",
                            "/JOURNAL", f"/MODE:{mode}", f"/BLTNAME:R{mode}", f"/JNLNAME:J{mode}"],
                           cwd=work, env=env, check=True, stdout=subprocess.DEVNULL,
                           stdin=subprocess.DEVNULL)
            for base in (f"R{mode}", f"J{mode}"):
                plain = os.path.join(work, base + ".ASC")
                # The first line of both colour forms clears the screen and
                # leaves row 1 empty; every other row matches the plain text.
                expected_height = (text_rows(plain) + 1) * FONT_HEIGHT
                images = {}
                for kind, name in (("ans", base + ".ANS"), ("pcb", base)):
                    try:
                        width, height, pixels = render(kind, os.path.join(work, name),
                                                       os.path.join(work, name + ".png"))
                    except AssertionError as error:
                        failures.append(str(error))
                        continue
                    images[kind] = pixels
                    check(width == COLUMNS * FONT_WIDTH,
                          f"{name} ({kind}): image {width} px wide, want {COLUMNS * FONT_WIDTH} (80 columns)")
                    # Colour codes that the viewer did not understand would
                    # show as text and push lines past column 80.
                    check(height == expected_height,
                          f"{name} ({kind}): image {height} px high, want {expected_height} "
                          f"({expected_height // FONT_HEIGHT} rows, as the plain bulletin)")
                    colours = {p for row in pixels for p in row}
                    check(len(colours) >= 6, f"{name} ({kind}): only {len(colours)} colours drawn")
                # A ranking says the same in both forms, so they must look
                # alike. ansilove ignores the ANSI blink but draws PCBoard's
                # blink bit as a bright background (iCE colours): on black,
                # dark grey. Nothing else may differ.
                if base.startswith("R") and len(images) == 2:
                    differing = [(x, y) for y, (a_row, p_row) in enumerate(zip(images["ans"], images["pcb"]))
                                 for x, (a, p) in enumerate(zip(a_row, p_row))
                                 if a != p and not (a == BLACK and p == DARK_GREY)]
                    if differing:
                        x, y = differing[0]
                        failures.append(f"{base}: the ANSI and the PCBoard bulletin render differently "
                                        f"at column {x // FONT_WIDTH + 1}, row {y // FONT_HEIGHT + 1}")

    finish("ranking and journal bulletins render in 80 columns with ansilove")


if __name__ == "__main__":
    main()
