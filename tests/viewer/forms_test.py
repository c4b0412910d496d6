#!/usr/bin/env python3
"""Every colour form of a bulletin shows the same screen.

Makes the ranking and journal bulletins of the sample game and of a game
with every colour (tests/viewer/forms.game) in the ANSI, PCBoard, WildCat,
Ctrl-A and HTML forms, decodes each into cells of character, foreground,
background and blink (the ANSI form through the pyte terminal emulator, the
HTML page through the DOM of a headless Chromium) and compares them cell
by cell. Also: the Ctrl-A and PCBoard encoders agree code for code, the
pages validate with tidy, and names and log lines from the game make no
element of a page and no Ctrl-A code.

Usage: forms_test.py SLVICTOR SLGAME SAMPLE_GAME FORMS_GAME
Exit 77 (skipped) when a tool is missing outside CI; in CI (CI=true) a
missing tool fails the test.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import check, failures, finish, need_tools, program  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cells import (COLUMNS, CTRLA_BACKGROUNDS, CTRLA_LETTERS, PLAIN, Screen, first_difference,  # noqa: E402
                   normal, page_cells)

FRIDAY = "@2024-03-08 12:00:00"
CTRL_A = "\x01"

# ANSI colour order to PC colour numbers, by pyte's colour names.
PYTE_COLOURS = {"black": 0, "blue": 1, "green": 2, "cyan": 3, "red": 4, "magenta": 5, "brown": 6, "white": 7}


def decode_ansi(data):
    import pyte  # noqa: PLC0415 (checked in main)

    class BlinkScreen(pyte.Screen):
        """pyte keeps no blink attribute: the cells drawn while blink is on
        are kept aside (the screen is tall enough never to scroll)."""

        def __init__(self, columns, lines):
            super().__init__(columns, lines)
            self.blinking, self.blinks = False, set()

        def select_graphic_rendition(self, *attrs):
            for value in attrs or (0,):
                if value in (0, 25):
                    self.blinking = False
                elif value == 5:
                    self.blinking = True
            super().select_graphic_rendition(*attrs)

        def draw(self, data):
            for ch in data:
                super().draw(ch)
                (self.blinks.add if self.blinking else self.blinks.discard)((self.cursor.y, self.cursor.x - 1))

    text = data.decode("cp437")
    screen = BlinkScreen(COLUMNS, text.count("\n") * 2 + 2)
    pyte.Stream(screen).feed(text)
    rows = []
    for y in range(screen.lines):
        line = screen.buffer[y]
        row = []
        for x in range(COLUMNS):
            c = line[x]
            fg = 7 if c.fg == "default" else PYTE_COLOURS[c.fg]
            bg = 0 if c.bg == "default" else PYTE_COLOURS[c.bg]
            row.append((c.data or " ", fg + (8 if c.bold else 0), bg, (y, x) in screen.blinks))
        rows.append(row)
    return rows


def decode_at_codes(data, pcboard):
    """PCBoard @Xbf or WildCat @bf@: the background digit carries blink."""
    text = data.decode("cp437")
    code = re.compile(r"@X([0-9A-F])([0-9A-F])" if pcboard else r"@([0-9A-F])([0-9A-F])@")
    screen, i = Screen(), 0
    if text.startswith("@CLS@\r\n"):
        screen.line_end()
        i = len("@CLS@\r\n")
    while i < len(text):
        m = code.match(text, i)
        if m:
            b, f = int(m.group(1), 16), int(m.group(2), 16)
            screen.attr = (f, b & 7, b >= 8)
            i = m.end()
        elif text.startswith("\r\n", i):
            screen.line_end()
            i += 2
        else:
            screen.put(text[i])
            i += 1
    return screen.cells()


def decode_ctrl_a(data):
    text = data.decode("cp437")
    screen, i = Screen(), 0
    # Synchronet reads no @-macro after it; it shows nothing itself.
    if check(text.startswith("@NOCODE@\x01L"), "Ctrl-A form: does not start with @NOCODE@ and the clear screen"):
        i = len("@NOCODE@")
    fg, bg, blink = PLAIN
    while i < len(text):
        if text[i] == CTRL_A and i + 1 < len(text):
            c = text[i + 1]
            if c == "N":
                fg, bg, blink = PLAIN
            elif c == "H":
                fg |= 8
            elif c == "I":
                blink = True
            elif c in CTRLA_BACKGROUNDS:
                bg = CTRLA_BACKGROUNDS[c]
            elif c in CTRLA_LETTERS:
                fg = (fg & 8) | CTRLA_LETTERS[c]
            elif c == "L":
                pass  # clear screen: the page starts empty anyway
            else:
                failures.append(f"Ctrl-A form: unknown code ^A{c!r}")
            screen.attr = (fg, bg, blink)
            i += 2
        elif text.startswith("\r\n", i):
            screen.line_end()
            i += 2
        else:
            screen.put(text[i])
            i += 1
    return screen.cells()


def chromium_dom(path, work):
    command = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               f"--user-data-dir={os.path.join(work, 'chromium')}", "--dump-dom", "file://" + path]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
    if result.returncode != 0 or not result.stdout:
        raise AssertionError(f"chromium --dump-dom {path} failed ({result.returncode})")
    return result.stdout.decode("utf-8")


def decode_html(path, work):
    return page_cells(chromium_dom(path, work))


def ctrl_a_as_pcboard(data):
    """Every Ctrl-A colour replaced by the PCBoard code of the same colour."""
    def pcboard(m):
        bright, blink, background, letter = m.group(1), m.group(2), m.group(3), m.group(4)
        bg = CTRLA_BACKGROUNDS[background.decode()[1]] if background else 0
        fg = CTRLA_LETTERS[letter.decode()] + (8 if bright else 0)
        return b"@X%X%X" % (bg + (8 if blink else 0), fg)
    data = re.sub(rb"\x01N(\x01H)?(\x01I)?(\x01[1-7])?\x01([KBGCRMYW])", pcboard, data)
    head = b"@NOCODE@\x01L\r\n"
    return b"@CLS@\r\n" + data[len(head):] if data.startswith(head) else data


def run(slvictor, work, game_dir, options):
    env = dict(os.environ, LC_ALL="C", DONT_FAKE_MONOTONIC="1")
    subprocess.run(["faketime", "-f", FRIDAY, *slvictor, f"/DP:{game_dir}", "/DAY:A"] + options,
                   cwd=work, env=env, check=True, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def compare_forms(slvictor, work, game_dir, label):
    for mode in ("BYRANK", "BYTITLE", "BYCALC"):
        # PCBoard and WildCat share their file names: one run each.
        for at_code, pcboard in (("/PCB", True), ("/WC", False)):
            run(slvictor, work, game_dir, ["/ANSI", at_code, "/CTRLA", "/HTML", "/JOURNAL", f"/MODE:{mode}",
                                           f"/BLTNAME:R{mode}", f"/JNLNAME:J{mode}"])
            for base in (f"R{mode}", f"J{mode}"):
                name = f"{label} {base}"
                at_name = "PCBoard" if pcboard else "WildCat"
                ansi = normal(decode_ansi(read(os.path.join(work, base + ".ANS"))))
                at = normal(decode_at_codes(read(os.path.join(work, base)), pcboard))
                check(ansi == at, f"{name}: {at_name} differs from ANSI at {first_difference(ansi, at)}")
                if not pcboard:
                    continue
                ctrl_a = read(os.path.join(work, base + ".MSG"))
                cells = normal(decode_ctrl_a(ctrl_a))
                check(ansi == cells, f"{name}: Ctrl-A differs from ANSI at {first_difference(ansi, cells)}")
                check(ctrl_a_as_pcboard(ctrl_a) == read(os.path.join(work, base)),
                      f"{name}: Ctrl-A codes turned into PCBoard codes are not the PCBoard bulletin")
                page = os.path.join(work, base + ".HTM")
                try:
                    cells, elements = decode_html(page, work)
                except (AssertionError, subprocess.TimeoutExpired) as error:
                    failures.append(f"{name}: {error}")
                    continue
                cells = normal(cells)
                check(ansi == cells, f"{name}: HTML differs from ANSI at {first_difference(ansi, cells)}")
                extra = elements - {"html", "head", "meta", "title", "style", "body", "pre", "span"}
                check(not extra, f"{name}: the page has elements of its own: {sorted(extra)}")
                tidy = subprocess.run(["tidy", "-q", "-e", "--doctype", "html5", page],
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                check(tidy.returncode == 0 and not tidy.stdout,
                      f"{name}: tidy finds fault with the page: {tidy.stdout.decode(errors='replace')}")


def check_game_text(slvictor, slgame, work):
    """A Ctrl-A of the game's own is a blank in the Ctrl-A form; markup of
    the game's own is text in the page."""
    os.makedirs(os.path.join(work, "hostile"))
    description = os.path.join(work, "hostile", "game")
    with open(description, "w") as f:
        f.write('config gameDay=400\n'
                'user 1 name="Ctrl\\x01Ahoy\\x01Z" active=1 experience=5 shipNumber=1\n'
                'user 2 name="</pre><script>alert(1)</script>" active=1 shipNumber=1\n'
                'ship 1 active=1 owner=1\n'
                'log "~B\\x01Hbold? <b>&amp;</b>"\n')
    subprocess.run([*slgame, "build", description, os.path.join(work, "hostile", "GAME")], check=True,
                   stdout=subprocess.DEVNULL)
    run(slvictor, os.path.join(work, "hostile"), "GAME", ["/CTRLA", "/HTML", "/JOURNAL"])
    for name in ("SLX1BULL.MSG", "SLX1JRNL.MSG"):
        data = read(os.path.join(work, "hostile", name))
        codes = re.sub(rb"\x01N(\x01H)?(\x01I)?(\x01[1-7])?\x01[KBGCRMYW]|^@NOCODE@\x01L", b"", data)
        check(b"\x01" not in codes, f"{name}: a Ctrl-A of the game's own is left: {data!r}")
    check(b"Ctrl Ahoy Z" in read(os.path.join(work, "hostile", "SLX1BULL.MSG")), "the name's Ctrl-A is no blank")
    check(b" Hbold? <b>&amp;</b>" in read(os.path.join(work, "hostile", "SLX1JRNL.MSG")),
          "the log line's Ctrl-A is no blank")
    for name, shown in (("SLX1BULL.HTM", "</pre><script>alert(1)</script>"), ("SLX1JRNL.HTM", " Hbold? <b>&amp;</b>")):
        cells, elements = decode_html(os.path.join(work, "hostile", name), work)
        text = "\n".join("".join(c[0] for c in row) for row in cells)
        check(shown in text, f"{name}: {shown!r} is not shown as text")
        extra = elements - {"html", "head", "meta", "title", "style", "body", "pre", "span"}
        check(not extra, f"{name}: game text made elements: {sorted(extra)}")


def main():
    slvictor, slgame = program(sys.argv[1]), program(sys.argv[2])
    sample, forms_game = sys.argv[3:5]
    need_tools("faketime", "chromium", "tidy")
    try:
        import pyte  # noqa: F401
    except ImportError:
        need_tools("python3-pyte (the pyte module)")
    with tempfile.TemporaryDirectory() as work:
        for label, description in (("sample", sample), ("forms", forms_game)):
            game_dir = f"GAME-{label}"
            subprocess.run([*slgame, "build", description, os.path.join(work, game_dir)], check=True,
                           stdout=subprocess.DEVNULL)
            compare_forms(slvictor, work, game_dir, label)
        check_game_text(slvictor, slgame, work)
    finish("the ANSI, @-code, Ctrl-A and HTML bulletins show the same cells")


if __name__ == "__main__":
    main()
