#!/usr/bin/env python3
"""Every bulletin read as each board reads a display file.

An oracle per board, written from what its display-file code reads in
every file it shows, whatever the file's form:

- Mystic: "|" and the two characters after it, always (colours 00-23, any
  other a code of its own: a screen clear, a pause, the caller's data);
- Synchronet, with every "Extra Attribute Code" on: Ctrl-A and the next
  character, "`[" and 0xFA "[" as ESC "[", "@X" and two hex digits
  (PCBoard), "@", two hex digits and "@" (WildCat), "|" and two digits
  (Renegade), "|" and a letter (Celerity), Ctrl-C and a digit (WWIV), and
  any other "@" an @-macro up to the next "@" (none after "@NOCODE@");
- WWIV: "|" and one or two digits, "|#", "|@", "|[" and "|{" codes, and
  Ctrl-C with the next character;
- Renegade: "%" and two characters (its MCI codes, all of letters), "|"
  and two digits, "^" and a digit;
- ENiGMA: "%" and two capital letters (and digits) in an art file, no pipe
  codes there;
- PCBoard: "@X" and two hex digits, "@CLS@" and the other @-macros;
- WildCat: "@", two hex digits and "@", and "@CLS@".

Each reads every bulletin the end-to-end tests compare (tests/e2e/expected)
and those of the sample game, the games of the end-to-end tests, a game
with every colour and a hostile game whose names and log lines hold every
code's starter, in every form and with the history's bulletins: no code
but the form's own may be read, and where the board shows the form (the
ANSI form on all, the Ctrl-A form on Synchronet, the @-code forms on their
boards and on Synchronet, the pipe form on Mystic, WWIV, Renegade and
Synchronet) its cells must be the cells of the HTML page (the pipe form's
without blink, which it does not have); the pipe form on Mystic and
Renegade shows the ANSI form's cells; the JSON files keep the names.

Usage: boards_test.py SLVICTOR SLGAME SOURCE_DIR
Exit 77 (skipped) when faketime is missing outside CI.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import check, failures, finish, need_tools, program  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cells import CTRLA_BACKGROUNDS, CTRLA_LETTERS, PLAIN, Screen, first_difference, normal  # noqa: E402
from cells import page_cells as cells_of_page  # noqa: E402

ANSI_ORDER = [0, 4, 2, 6, 1, 5, 3, 7]  # SGR colour 30 + n to PC colour numbers
# The glyphs code page 437 draws for the C0 bytes a bulletin may hold.
GLYPHS = {0x18: "\u2191", 0x19: "\u2193"}

HOSTILE = r'''config fallbackDay=366 gameDay=400 corporations=2
user 1 name="Bob|Smith" active=1 experience=900 shipNumber=1
user 2 name="|CL|PA|DE|UY|[X10|DFx|" active=1 experience=800 shipNumber=1
user 3 name="%UN %IP %bd%ET%VM2" active=1 alignment=-5 experience=700 shipNumber=1
user 4 name="^3Red ^a" active=1 experience=600 shipNumber=1
user 5 name="@X4FRed @4f@Pink @x0c" active=1 experience=500 shipNumber=1
user 6 name="|{sleep 9}|@!|#1|04Red|15" active=1 experience=400 shipNumber=1
user 7 name="Ctrl\x031C \x01Hbold" active=1 experience=300 shipNumber=1
user 8 name="abcdefghijklmnopqrstuvwxyzabc%" active=1 experience=200 shipNumber=1
user 9 name="abcdefghijklmnopqrstuvwxyzabc@" active=1 experience=100 shipNumber=1
user 10 name="abcdefghijklmnopqrstuvwxyzabc|" active=1 experience=90 shipNumber=1
user 11 name="50% off O'Brien-Smith_Jr. 2" active=1 experience=80 shipNumber=1
user 12 name="@TYPE:x@ Dr@gon %" active=1 experience=70 shipNumber=1
ship 1 active=1 owner=1 shipType=0
log "~c%~xUN 100%~cGreen ~B|CL ~Z%IP @X~cFF a@~cb@ ^~x3 ~q^9"
log "~h|04Red|15 Pipe %un ^ %"
log "Dr@gon ~G%UN~c%IP~Z^1"
log "plain line"
'''


def glyph(byte):
    return GLYPHS.get(byte) or bytes([byte]).decode("cp437")


class Reader:
    """A board reading one file: codes found that are not the form's own are
    kept in `foreign`, the cells drawn in `screen`."""

    def __init__(self, data, name):
        self.data, self.name, self.i = data, name, 0
        self.screen, self.foreign = Screen(), []
        self.fg, self.bg, self.blink = PLAIN

    def at(self, k=0):
        j = self.i + k
        return self.data[j] if j < len(self.data) else -1

    def starts(self, text):
        return self.data.startswith(text, self.i)

    def attr(self):
        self.screen.attr = (self.fg, self.bg, self.blink)

    def foreign_code(self, length):
        self.foreign.append(self.data[self.i:self.i + length].decode("cp437"))
        self.i += length

    def sgr(self):
        """ESC "[" ... "m", "J" or "H"; True when one was read."""
        m = re.compile(rb"\x1b\[([0-9;]*)([A-Za-z])").match(self.data, self.i)
        if not m:
            return False
        self.i = m.end()
        params, final = m.group(1).decode(), m.group(2).decode()
        if final == "J" and params == "2" or final == "H" and params == "":
            self.screen.clear()
            return True
        if final != "m":
            self.foreign.append("ESC[" + params + final)
            return True
        for value in [int(v) if v else 0 for v in params.split(";")]:
            if value == 0:
                self.fg, self.bg, self.blink = PLAIN
            elif value == 1:
                self.fg |= 8
            elif value == 5:
                self.blink = True
            elif 30 <= value <= 37:
                self.fg = (self.fg & 8) | ANSI_ORDER[value - 30]
            elif 40 <= value <= 47:
                self.bg = ANSI_ORDER[value - 40]
        self.attr()
        return True

    def pipe_colour(self, value):
        """Foreground 00-15 keeps the background, 16-23 sets it."""
        if value < 16:
            self.fg = value
        elif value < 24:
            self.bg = value - 16
        else:
            self.foreign.append(f"|{value}")  # blink or a bright background: differs by board
        self.attr()

    def text(self):
        """A line end or one character of text."""
        if self.starts(b"\r\n"):
            self.screen.line_end()
            self.i += 2
        elif self.at() == 0x0A:
            self.screen.line_end()
            self.i += 1
        else:
            self.screen.put(glyph(self.at()))
            self.i += 1

    def read(self):
        while self.i < len(self.data):
            if not self.code():
                self.text()
        return self


class Mystic(Reader):
    def code(self):
        c = self.at()
        if c == 0x1B:
            return self.sgr()
        if c != ord("|"):
            return False
        two = self.data[self.i + 1:self.i + 3]
        if re.fullmatch(rb"[0-9]{2}", two) and int(two) <= 23:
            self.i += 3
            self.pipe_colour(int(two))
        else:
            self.foreign_code(3)
        return True


class Synchronet(Reader):
    def __init__(self, data, name):
        super().__init__(data, name)
        self.macros = True

    def code(self):
        c, d = self.at(), self.at(1)
        if self.starts(b"@NOCODE@"):
            self.macros, self.i = False, self.i + 8
            return True
        if c == 0x1B:
            return self.sgr()
        if c == 0x01 and d != -1:
            return self.ctrl_a(chr(d))
        if c in (ord("`"), 0xFA) and d == ord("["):
            self.foreign_code(2)
            return True
        if c == 0x03 and d != -1 and chr(d).isdigit():
            self.foreign_code(2)
            return True
        if c == ord("@"):
            m = re.compile(rb"@X([0-9A-Fa-f]{2})|@([0-9A-Fa-f]{2})@").match(self.data, self.i)
            if m:
                value = int(m.group(1) or m.group(2), 16)
                self.fg, self.bg, self.blink = value & 15, (value >> 4) & 7, value >= 128
                self.attr()
                self.i = m.end()
                return True
            m = re.compile(rb"@[^@ \t\r\n]*@").match(self.data, self.i)
            if m and self.macros:
                if m.group() == b"@CLS@":
                    self.screen.clear()
                    self.i = m.end()
                else:
                    self.foreign_code(m.end() - self.i)
                return True
        if c == ord("|") and d != -1:
            two = self.data[self.i + 1:self.i + 3]
            if re.fullmatch(rb"[0-9]{2}", two):
                self.i += 3
                self.pipe_colour(int(two))
                return True
            if chr(d).isalpha():
                self.foreign_code(2)
                return True
        return False

    def ctrl_a(self, c):
        if c == "N":
            self.fg, self.bg, self.blink = PLAIN
        elif c == "H":
            self.fg |= 8
        elif c == "I":
            self.blink = True
        elif c in CTRLA_BACKGROUNDS:
            self.bg = CTRLA_BACKGROUNDS[c]
        elif c in CTRLA_LETTERS:
            self.fg = (self.fg & 8) | CTRLA_LETTERS[c]
        elif c == "L":
            self.screen.clear()
        else:
            self.foreign_code(2)
            return True
        self.attr()
        self.i += 2
        return True


class Wwiv(Reader):
    def code(self):
        c, d = self.at(), self.at(1)
        if c == 0x1B:
            return self.sgr()
        if c == 0x03 and d != -1:
            self.foreign_code(2)
            return True
        if c != ord("|") or d == -1:
            return False
        two = self.data[self.i + 1:self.i + 3]
        if re.fullmatch(rb"[0-9]{2}", two) and int(two) <= 23:
            self.i += 3
            self.pipe_colour(int(two))
        elif chr(d).isdigit() or chr(d) in "#@[{":
            self.foreign_code(2)
        else:
            return False
        return True


class Renegade(Reader):
    def code(self):
        c, d = self.at(), self.at(1)
        if c == 0x1B:
            return self.sgr()
        if c == ord("%") and d != -1 and chr(d).isalpha():
            self.foreign_code(3)
            return True
        if c == ord("^") and d != -1 and chr(d).isdigit():
            self.foreign_code(2)
            return True
        if c == ord("|"):
            two = self.data[self.i + 1:self.i + 3]
            if re.fullmatch(rb"[0-9]{2}", two):
                self.i += 3
                self.pipe_colour(int(two))
                return True
        return False


class Enigma(Reader):
    MCI = re.compile(rb"%([A-Z]{2})([0-9]{1,2})?")

    def code(self):
        if self.at() == 0x1B:
            return self.sgr()
        m = self.MCI.match(self.data, self.i)
        if m:
            self.foreign_code(m.end() - self.i)
            return True
        return False


class AtCodes(Reader):
    PATTERN = None

    def code(self):
        if self.at() != ord("@"):
            return False
        if self.starts(b"@CLS@"):
            self.screen.clear()
            self.i += 5
            return True
        m = self.PATTERN.match(self.data, self.i)
        if m:
            value = int(m.group(1), 16)
            self.fg, self.bg, self.blink = value & 15, (value >> 4) & 7, value >= 128
            self.attr()
            self.i = m.end()
            return True
        m = re.compile(rb"@[^@ \t\r\n]*@").match(self.data, self.i)
        if m:
            self.foreign_code(m.end() - self.i)
            return True
        return False


class PcBoard(AtCodes):
    PATTERN = re.compile(rb"@X([0-9A-Fa-f]{2})")


class WildCat(AtCodes):
    PATTERN = re.compile(rb"@([0-9A-Fa-f]{2})@")


BOARDS = {"Mystic": Mystic, "Synchronet": Synchronet, "WWIV": Wwiv, "Renegade": Renegade, "ENiGMA": Enigma,
          "PCBoard": PcBoard, "WildCat": WildCat}
# The boards that read each form (every board every file, but PCBoard and
# WildCat not each other's form or Synchronet's, which they are not given).
READ_BY = {kind: [b for b in BOARDS if not (b in ("PCBoard", "WildCat") and kind in ("msg", "pcb", "wc"))]
           + (["PCBoard"] if kind == "pcb" else ["WildCat"] if kind == "wc" else [])
           for kind in ("asc", "ansi", "msg", "pcb", "wc", "pip")}
# The boards that show each form in colour, and so the page's cells.
SHOWN_BY = {"ansi": ("Mystic", "Synchronet", "WWIV", "Renegade", "ENiGMA"), "msg": ("Synchronet",),
            "pcb": ("PCBoard", "Synchronet"), "wc": ("WildCat", "Synchronet"),
            "pip": ("Mystic", "Synchronet", "WWIV", "Renegade")}


def page_cells(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # The chart is no part of the bulletin's text.
    text = re.sub(r"<svg.*?</svg>", "", text, flags=re.S)
    return cells_of_page(text)[0]


def kind_of(path):
    """The form of a bulletin by its name: ansi, asc, msg, pcb, wc, pip, htm."""
    base = os.path.basename(path).lower()
    ext = os.path.splitext(base)[1][1:]
    return {"ans": "ansi", "": "at"}.get(ext, ext)


def check_file(path, kind, page):
    with open(path, "rb") as f:
        data = f.read()
    label = os.path.relpath(path, os.path.dirname(os.path.dirname(path)))
    for board in READ_BY[kind]:
        read = BOARDS[board](data, label).read()
        check(not read.foreign, f"{label}: {board} reads codes of the game's text: {read.foreign[:5]}")
        if page is None or board not in SHOWN_BY.get(kind, ()):
            continue
        blink = kind != "pip"
        want, got = normal(page_cells(page), blink), normal(read.screen.cells(), blink)
        check(want == got, f"{label}: {board} shows other cells than the page at {first_difference(want, got)}")


def check_pipe_as_ansi(path):
    """The pipe form as Mystic and Renegade show it: the ANSI form's cells
    as Mystic shows those, but for blink."""
    with open(path, "rb") as f:
        pipe = f.read()
    with open(os.path.splitext(path)[0] + ".ANS", "rb") as f:
        ansi = normal(Mystic(f.read(), path).read().screen.cells(), blink=False)
    for board in ("Mystic", "Renegade"):
        cells = normal(BOARDS[board](pipe, path).read().screen.cells(), blink=False)
        check(cells == ansi, f"{path}: the pipe form on {board} differs from the ANSI form at "
                             f"{first_difference(ansi, cells)}")


def run(slvictor, work, game, options, date):
    env = dict(os.environ, LC_ALL="C", DONT_FAKE_MONOTONIC="1")
    subprocess.run(["faketime", "-f", date, *slvictor, f"/DP:{game}", "/DAY:A"] + options, cwd=work, env=env,
                   check=True, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)


def make_bulletins(slvictor, slgame, work, label, description):
    """Every form of the ranking, journal, movers and hall-of-fame bulletins
    of one game, with a history of two runs; the @-code forms share their
    names, so each has a directory of its own. Yields (path, form)."""
    for at_code, at_kind in (("/PCB", "pcb"), ("/WC", "wc")):
        out = os.path.join(work, label, at_kind)
        os.makedirs(out)
        subprocess.run([*slgame, "build", description, os.path.join(out, "GAME")], check=True,
                       stdout=subprocess.DEVNULL)
        for date in ("@2024-03-01 12:00:00", "@2024-03-08 12:00:00"):
            run(slvictor, out, "GAME", ["/ASCII", "/ANSI", at_code, "/CTRLA", "/HTML", "/PIPE", "/JSON",
                                        "/JOURNAL", "/HISTORY", "/MODE:BYCALC"], date)
        for path in sorted(glob.glob(os.path.join(out, "SLX1*"))):
            kind = kind_of(path)
            yield path, at_kind if kind == "at" else kind


def main():
    slvictor, slgame = program(sys.argv[1]), program(sys.argv[2])
    source = sys.argv[3]
    need_tools("faketime")
    with tempfile.TemporaryDirectory() as work:
        hostile = os.path.join(work, "hostile.game")
        with open(hostile, "w") as f:
            f.write(HOSTILE)
        games = [("sample", os.path.join(source, "sample", "sample.game")),
                 ("forms", os.path.join(source, "tests", "viewer", "forms.game")), ("hostile", hostile)]
        games += [(os.path.splitext(os.path.basename(g))[0], g)
                  for g in sorted(glob.glob(os.path.join(source, "tests", "e2e", "games", "*.game")))]
        files = []
        for label, description in games:
            files += make_bulletins(slvictor, slgame, work, label, description)
        expected = sorted(glob.glob(os.path.join(source, "tests", "e2e", "expected", "*")))
        check(len(files) > 100 and expected, f"too few bulletins made: {len(files)}")
        for path, kind in files:
            if kind == "pip":
                check_pipe_as_ansi(path)
            if kind in ("htm", "json", "db"):
                continue
            stem = os.path.splitext(path)[0]
            page = stem + ".HTM" if os.path.exists(stem + ".HTM") else None
            check_file(path, kind, page)
        # The end-to-end tests' own, with their pages where they have one.
        for path in expected:
            kind = kind_of(path)
            if kind in ("htm", "val"):
                continue
            stem = os.path.splitext(path)[0]
            check_file(path, {"at": "pcb"}.get(kind, kind), stem + ".htm" if os.path.exists(stem + ".htm") else None)
        # The hostile game's names reach the page as the boards show them.
        pipe = os.path.join(work, "hostile", "pcb", "SLX1BULL.PIP")
        if check(os.path.exists(pipe), "no pipe-code bulletin made"):
            with open(pipe, "rb") as f:
                pipe = f.read()
            check(b"Bob\xb3Smith" in pipe and b"50% off O'Brien-Smith_Jr. 2" in pipe,
                  "the hostile game's names are not in the pipe form as they should be")
        # The JSON files are read by programs: the names as the game has them.
        with open(os.path.join(work, "hostile", "pcb", "SLX1BULL.JSON"), "rb") as f:
            ranking = f.read()
        for name in (b"Bob|Smith", b"%UN %IP %bd%ET%VM2", b"@X4FRed @4f@Pink @x0c", b"^3Red ^a"):
            check(name in ranking, f"SLX1BULL.JSON: {name!r} is not kept as it is")
    finish("no board reads a code of the game's text, and each shows the page's cells")


if __name__ == "__main__":
    main()
