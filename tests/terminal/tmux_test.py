#!/usr/bin/env python3
"""Drives slvictor in a real terminal (tmux) and reads the screen back with
capture-pane: the banner and its colours, lines scrolling beneath it, the
help screen's pause, and the terminal as the program leaves it.

Usage: tmux_test.py SCENARIO SLVICTOR SLGAME SAMPLE_GAME
SCENARIO: run-80x25, run-120x40, run-132x43 (over old text), help, errors, killed,
small-80x24, small-60x20, dumb (the plain transcript on terminals that cannot
show the 80 x 25 screen).
Exit 77 (skipped) when tmux or faketime is missing outside CI; in CI
(CI=true) a missing tool fails the test.
"""
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import check, failures, finish, need_tools, program, remove_stale_faketime_files  # noqa: E402

FRIDAY = "@2024-03-08 12:00:00"
TIMEOUT = 20.0

SEPARATOR = "-=" * 39 + "-"
TITLE = " " * 19 + "SL-VICTOR  v1.3. (Gamma Run 4 Compatible)"
SERIES = " " * 5 + "Part of the SL-OUTRIDERS Series of StarLanes 3000 v2 add-ons modules."
# PC colours of the banner rows 1 to 4: light blue, light green, green, light blue.
BANNER = [(SEPARATOR, 9), (TITLE, 10), (SERIES, 2), (SEPARATOR, 9)]
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]

WRAPPER = """#!/bin/sh
# Runs the program in the pane, notes the terminal settings around it, then
# waits until the test has read the screen before writing a marker.
cd "$1" || exit 1
shift
# Held until the test has started recording the pane, when it asks for it.
[ -p start.fifo ] && read start < start.fifo
# Text that an earlier program left on the terminal, when the test asks for it.
[ -f fill.txt ] && cat fill.txt
stty -g > stty.before
LC_ALL=C DONT_FAKE_MONOTONIC=1 "$@"
status=$?
stty -g > stty.after
echo $status > rc.tmp && mv rc.tmp rc
read go < go.fifo
printf MARK
exec sleep 600
"""





class Cell:
    __slots__ = ("ch", "fg", "bg", "bold", "blink")

    def __init__(self, ch=" ", fg=None, bg=None, bold=False, blink=False):
        self.ch, self.fg, self.bg, self.bold, self.blink = ch, fg, bg, bold, blink

    def pc_colour(self):
        """The PC text colour 0-15 the cell shows, None for the terminal default."""
        if self.fg is None:
            return None
        if self.fg >= 8:
            return ANSI_TO_PC[self.fg - 8] + 8
        return ANSI_TO_PC[self.fg] + (8 if self.bold else 0)

    def default_look(self):
        return self.fg is None and self.bg is None and not self.bold and not self.blink


def parse_capture(text, width, height):
    """capture-pane -e output as a grid of cells; attributes carry over
    from one line to the next, as tmux writes them."""
    grid = [[Cell() for _ in range(width)] for _ in range(height)]
    state = Cell()
    for y, line in enumerate(text.split("\n")[:height]):
        x = 0
        for token in re.findall(r"\x1b\[[0-9;]*m|\x1b[^\[]|.", line):
            if token.startswith("\x1b["):
                params = [int(p) if p else 0 for p in token[2:-1].split(";")]
                i = 0
                while i < len(params):
                    p = params[i]
                    if p == 0:
                        state = Cell()
                    elif p == 1:
                        state.bold = True
                    elif p == 22:
                        state.bold = False
                    elif p in (5, 6):
                        state.blink = True
                    elif p == 25:
                        state.blink = False
                    elif 30 <= p <= 37:
                        state.fg = p - 30
                    elif p == 39:
                        state.fg = None
                    elif 40 <= p <= 47:
                        state.bg = p - 40
                    elif p == 49:
                        state.bg = None
                    elif 90 <= p <= 97:
                        state.fg = p - 90 + 8
                    elif 100 <= p <= 107:
                        state.bg = p - 100 + 8
                    elif p in (38, 48):
                        kind = params[i + 1] if i + 1 < len(params) else 0
                        value = params[i + 2] if kind == 5 and i + 2 < len(params) else None
                        if p == 38:
                            state.fg = value
                        else:
                            state.bg = value
                        i += 2 if kind == 5 else 4
                    i += 1
            elif token.startswith("\x1b"):
                continue
            elif x < width:
                grid[y][x] = Cell(token, state.fg, state.bg, state.bold, state.blink)
                x += 1
    return grid


def row_text(grid, row):
    return "".join(c.ch for c in grid[row - 1]).rstrip()


class Pane:
    """One tmux server on its own socket with one pane of the given size."""

    def __init__(self, work, width, height):
        self.width, self.height = width, height
        self.socket = os.path.join(work, "tmux.sock")
        conf = os.path.join(work, "tmux.conf")
        with open(conf, "w") as f:
            f.write("set -g status off\nset -g default-terminal screen\n")
        self.base = ["tmux", "-u", "-S", self.socket, "-f", conf]

    def tmux(self, *args):
        return subprocess.run(self.base + list(args), check=True, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE).stdout.decode("utf-8", errors="replace")

    def start(self, command):
        self.tmux("new-session", "-d", "-s", "t", "-x", str(self.width), "-y", str(self.height), command)
        size = self.tmux("display-message", "-p", "-t", "t", "#{pane_width}x#{pane_height}").strip()
        if size != f"{self.width}x{self.height}":
            raise AssertionError(f"tmux pane is {size}, want {self.width}x{self.height}")

    def grid(self):
        return parse_capture(self.capture(), self.width, self.height)

    def capture(self):
        return self.tmux("capture-pane", "-p", "-e", "-t", "t")

    def settled_grid(self):
        """The screen once tmux has drawn everything the pane was sent."""
        last = self.capture()
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = self.capture()
            if now == last:
                break
            last = now
        return parse_capture(last, self.width, self.height)

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "t", *keys)

    def stop(self):
        subprocess.run(self.base + ["kill-server"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Program:
    """slvictor running in a pane, in a directory of its own."""

    def __init__(self, env, name, args, width=80, height=25, prepare=None, dated=True, term="screen",
                 recorded=False, keyboard=True):
        self.dir = os.path.join(env.work, name)
        shutil.copytree(env.template, self.dir)
        if prepare:
            prepare(self.dir)
        self.reference_dir = self.dir + ".ref"
        shutil.copytree(self.dir, self.reference_dir)
        # faketime reports a program killed by a signal as exit status 1.
        self.args = (["faketime", "-f", FRIDAY] if dated else []) + env.slvictor + args
        with open(os.path.join(self.dir, "run.sh"), "w") as f:
            f.write(WRAPPER)
        os.mkfifo(os.path.join(self.dir, "go.fifo"))
        if recorded:
            os.mkfifo(os.path.join(self.dir, "start.fifo"))
        self.pane = Pane(self.dir, width, height)
        # TERM as the pane's terminal gives it, another, or none at all.
        terminal = [] if term == "screen" else ["env", "-u", "TERM"] if term is None else ["env", f"TERM={term}"]
        if not keyboard:  # standard input no terminal
            terminal += ["sh", "-c", 'exec "$@" < /dev/null', "sh"]
        command = " ".join(shlex.quote(a) for a in
                           ["sh", os.path.join(self.dir, "run.sh"), self.dir] + terminal + self.args)
        remove_stale_faketime_files()
        self.pane.start(command)
        if recorded:
            # Every byte written into the pane, from the program's first on.
            self.pane.tmux("pipe-pane", "-t", "t", "cat > " + shlex.quote(self.path("pane.out")))
            with open(self.path("start.fifo"), "w") as f:
                f.write("start\n")

    def transcript(self):
        """The same run with standard output not a terminal: one line per
        line, its error lines (on standard error) in their places."""
        remove_stale_faketime_files()
        out = subprocess.run(self.args, cwd=self.reference_dir,
                             env=dict(os.environ, LC_ALL="C", DONT_FAKE_MONOTONIC="1"),
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout
        lines = out.decode("utf-8").split("\n")[:-1]
        # A transcript starts with the run's time and directory; a screen does not.
        if not (lines and lines[0].startswith("slvictor ") and " run at " in lines[0]):
            raise AssertionError(f"transcript starts with {lines[:1]!r}, not the run's start line")
        return lines[1:]

    def path(self, name):
        return os.path.join(self.dir, name)

    def wait_for(self, predicate, what):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if predicate():
                return True
            time.sleep(0.05)
        raise AssertionError(f"timed out waiting for {what}")

    def wait_end(self):
        self.wait_for(lambda: os.path.exists(self.path("rc")), "the program to end")
        return int(open(self.path("rc")).read())

    def finish(self):
        """Lets the wrapper write its marker; returns the screen after it."""
        with open(self.path("go.fifo"), "w") as f:
            f.write("go\n")
        self.wait_for(lambda: any("MARK" in row_text(self.pane.grid(), r) for r in range(1, self.pane.height + 1)),
                      "the marker")
        return self.pane.grid()

    def stop(self):
        self.pane.stop()


def check_banner(grid, label):
    for row, (text, colour) in enumerate(BANNER, start=1):
        check(row_text(grid, row) == text, f"{label}: row {row} is {row_text(grid, row)!r}, want {text!r}")
        cells = [c for c in grid[row - 1] if c.ch != " "]
        wrong = {(c.pc_colour(), c.bg) for c in cells if c.pc_colour() != colour or c.bg != 0}
        check(cells and not wrong, f"{label}: row {row} colours (colour, background) {sorted(wrong, key=str)}, "
                                   f"want colour {colour} on black")
    check(row_text(grid, 5) == "", f"{label}: row 5 is {row_text(grid, 5)!r}, want it empty")


def check_outside_empty(grid, width, height, label):
    """The program draws its 80 x 25 screen in the top left corner only;
    row 25 belongs to nobody."""
    check(row_text(grid, 25) == "", f"{label}: row 25 is {row_text(grid, 25)!r}, want it empty")
    for row in range(1, height + 1):
        beyond = "".join(c.ch for c in grid[row - 1][80:]).strip()
        check(beyond == "", f"{label}: row {row} has {beyond!r} right of column 80")
        if row > 25:
            check(row_text(grid, row) == "", f"{label}: row {row} (below the screen) is {row_text(grid, row)!r}")


def check_restored(program, after, label, marker_row=None):
    before = open(program.path("stty.before")).read()
    check(open(program.path("stty.after")).read() == before,
          f"{label}: terminal settings (stty -g) changed by the program")
    for row in range(1, program.pane.height + 1):
        text = row_text(after, row)
        column = text.find("MARK")
        if column < 0:
            continue
        cells = after[row - 1][column:column + 4]
        check(all(c.default_look() for c in cells),
              f"{label}: text written after the program does not have the terminal's own colours")
        if marker_row is not None:
            check((row, column + 1) == (marker_row, 1),
                  f"{label}: cursor left at row {row}, column {column + 1}, want row {marker_row}, column 1")
        return
    failures.append(f"{label}: marker not found after the program ended")


def find_row(grid, text):
    for row in range(1, len(grid) + 1):
        if text in row_text(grid, row):
            return row
    return None


def fill_terminal(width, height):
    """A terminal full of an earlier program's text, to the last cell but one row."""
    def prepare(directory):
        with open(os.path.join(directory, "fill.txt"), "w") as f:
            f.write("".join("#" * width + "\n" for _ in range(height - 1)))
    return prepare


def scenario_run(env, width, height, filled=False):
    label = f"run {width}x{height}" + (" over old text" if filled else "")
    # A bulletin directory that does not exist: every bulletin reports its
    # failure, enough lines to scroll the window beneath the banner.
    program = Program(env, f"run{width}", ["/DP:GAME", "/DAY:A", "/ASCII", "/ANSI", "/PCB", "/JOURNAL",
                                           "/BLTDIR:NOWHERE"], width, height,
                      prepare=fill_terminal(width, height) if filled else None)
    try:
        lines = program.transcript()
        rc = program.wait_end()
        grid = program.pane.settled_grid()
        check(rc == 73, f"{label}: exit code {rc}, want 73 (bulletins failed)")
        check_banner(grid, label)
        below = lines[5:] + [""]  # the cursor ends on a line of its own
        window = 24 - 6 + 1
        if not check(len(below) > window, f"{label}: only {len(below)} lines, the window does not scroll"):
            return
        want = below[-window:]
        got = [row_text(grid, row) for row in range(6, 25)]
        for row, (w, g) in enumerate(zip(want, got), start=6):
            check(w.rstrip() == g, f"{label}: row {row} is {g!r}, want {w.rstrip()!r}")
        check_outside_empty(grid, width, height, label)
        error_row = find_row(grid, "ERROR: Unable to create")
        end_row = find_row(grid, "End SL-VICTOR Run...")
        if check(error_row and end_row, f"{label}: error or end line missing"):
            check(grid[error_row - 1][0].pc_colour() == 12, f"{label}: error line not light red")
            check(grid[end_row - 1][0].pc_colour() == 15, f"{label}: end line not white")
        check_restored(program, program.finish(), label, marker_row=24)
    finally:
        program.stop()


def scenario_help(env):
    label = "help"
    program = Program(env, "help", ["/DP:GAME", "/?"])
    try:
        # Without a terminal the pages follow each other without the prompt.
        lines = program.transcript()
        check("[More - Press any key]" not in lines, f"{label}: the prompt is in the transcript")
        second = next(k for k, line in enumerate(lines) if line.startswith(" /BLTNAME"))
        page_one, page_two = lines[5:second] + ["[More - Press any key]"], lines[second:]
        program.wait_for(lambda: find_row(program.pane.grid(), "[More - Press any key]"), "page one")
        time.sleep(1.0)
        grid = program.pane.settled_grid()
        check(not os.path.exists(program.path("rc")), f"{label}: the program did not wait for a key")
        check_banner(grid, label + " page one")
        for row, want in enumerate(page_one, start=6):
            check(row_text(grid, row) == want.rstrip(), f"{label}: page one row {row} is "
                                                        f"{row_text(grid, row)!r}, want {want.rstrip()!r}")
        check(find_row(grid, "/BLTNAME") is None, f"{label}: page two shown before a key")
        more_row = find_row(grid, "[More - Press any key]")
        check(grid[more_row - 1][0].pc_colour() == 9, f"{label}: the More line is not light blue")
        check_outside_empty(grid, 80, 25, label + " page one")

        program.pane.keys("x")
        rc = program.wait_end()
        grid = program.pane.settled_grid()
        check(rc == 0, f"{label}: exit code {rc}, want 0")
        check_banner(grid, label + " page two")
        for row, want in enumerate(page_two, start=6):
            check(row_text(grid, row) == want.rstrip(), f"{label}: page two row {row} is "
                                                        f"{row_text(grid, row)!r}, want {want.rstrip()!r}")
        for row in range(6 + len(page_two), 26):
            check(row_text(grid, row) == "", f"{label}: page two row {row} is {row_text(grid, row)!r}, "
                                             "want it cleared")
        check_restored(program, program.finish(), label, marker_row=24)
    finally:
        program.stop()

    # On the screen, but no keyboard to answer: no prompt, no wait, both
    # pages one after the other.
    label = "help without a keyboard"
    program = Program(env, "help-no-keys", ["/DP:GAME", "/?"], keyboard=False)
    try:
        rc = program.wait_end()
        grid = program.pane.settled_grid()
        check(rc == 0, f"{label}: exit code {rc}, want 0")
        check(find_row(grid, "[More - Press any key]") is None, f"{label}: the prompt is shown")
        check(find_row(grid, "/BLTNAME") and find_row(grid, "Displays this help screen."),
              f"{label}: page two not shown")
        check_restored(program, program.finish(), label)
    finally:
        program.stop()


def scenario_errors(env):
    def remove_ships(directory):
        os.remove(os.path.join(directory, "GAME", "SLSHIP.DAT"))

    cases = [
        # name, arguments, preparation, exit code, text on the screen
        ("missing ship file", ["/DP:GAME", "/DAY:A", "/ASCII"], remove_ships, 8, "**ERROR**"),
        ("invalid option", ["/DP:GAME", "/ASCII", "/ENDBYSCORE:0"], None, 64, "INVALID SCORE VALUE"),
        ("no configuration", ["/DP:NOWHERE", "/ASCII"], None, 99, "**ERROR**"),
    ]
    for number, (label, args, prepare, want_rc, text) in enumerate(cases):
        program = Program(env, f"error{number}", args, prepare=prepare)
        try:
            rc = program.wait_end()
            grid = program.pane.settled_grid()
            check(rc == want_rc, f"{label}: exit code {rc}, want {want_rc}")
            check(find_row(grid, text) is not None, f"{label}: {text!r} not on the screen")
            check_outside_empty(grid, 80, 25, label)
            check_restored(program, program.finish(), label)
        finally:
            program.stop()


RUN_ARGS = ["/DP:GAME", "/DAY:A", "/ASCII", "/ANSI", "/PCB", "/JOURNAL", "/BLTDIR:NOWHERE"]


def scenario_plain(env, label, width, height, term):
    """A terminal that cannot show the 80 x 25 screen gets the transcript:
    every line of it, in the terminal's scrollback, and no escape code."""
    name = "plain" + str(width) + "x" + str(height) + (term or "unset")
    program = Program(env, name, RUN_ARGS, width, height, term=term, recorded=True)
    try:
        lines = program.transcript()
        rc = program.wait_end()
        program.pane.settled_grid()
        check(rc == 73, f"{label}: exit code {rc}, want 73 (bulletins failed)")
        check(len(lines) > height, f"{label}: only {len(lines)} lines, the terminal does not scroll")
        check(any("ERROR: Unable to create" in line for line in lines), f"{label}: no error line in the transcript")
        with open(program.path("pane.out"), "rb") as f:
            written = f.read()
        check(b"\x1b" not in written, f"{label}: escape codes written: {written[:200]!r}")
        # The transcript's first line names the run's own directory.
        first, _, written = written.partition(b"\r\n")
        check(first.startswith(b"slvictor ") and b" run at " in first, f"{label}: starts with {first!r}")
        # The terminal turns each line end into CR LF.
        want = "".join(line + "\n" for line in lines)
        check(written.replace(b"\r\n", b"\n").decode("utf-8", errors="replace") == want,
              f"{label}: the terminal got {written[:300]!r}, not the transcript")
        # The scrollback and the screen, wrapped lines joined: the whole transcript.
        shown = program.pane.tmux("capture-pane", "-p", "-J", "-S", "-", "-t", "t").split("\n")
        shown = [line.rstrip() for line in shown]
        while shown and shown[-1] == "":
            shown.pop()
        shown = shown[1:]
        want_shown = [line.rstrip() for line in lines]
        first = next((k for k, (a, b) in enumerate(zip(shown, want_shown)) if a != b),
                     min(len(shown), len(want_shown)))
        check(shown == want_shown, f"{label}: the terminal shows {len(shown)} lines, the transcript has "
                                   f"{len(want_shown)}; first difference at {first}: the terminal shows "
                                   f"{shown[first:first + 2]!r}, the transcript has {want_shown[first:first + 2]!r}")
        after = program.finish()
        check_restored(program, after, label)
    finally:
        program.stop()


def program_pid(pane_pid, slvictor):
    """The process of slvictor among the pane's descendants: the program
    itself, or the emulator that runs it (with it on its command line)."""
    started = os.path.realpath(shutil.which(slvictor[0]) or slvictor[0])
    todo = [pane_pid]
    while todo:
        pid = todo.pop()
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                words = f.read().decode(errors="replace").split("\0")
            if os.path.realpath(f"/proc/{pid}/exe") == started and slvictor[-1] in words:
                return pid
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                todo += [int(child) for child in f.read().split()]
        except OSError:
            continue
    return None


def scenario_killed(env):
    # Killed while it waits for a key in raw mode: by kill, or by a hang-up
    # when the sysop's connection drops.
    for number, sig in enumerate((signal.SIGTERM, signal.SIGHUP)):
        label = f"killed by {sig.name} at the help pause"
        program = Program(env, f"killed{number}", ["/DP:GAME", "/?"], dated=False)
        try:
            program.wait_for(lambda: find_row(program.pane.grid(), "[More - Press any key]"), "page one")
            pane_pid = int(program.pane.tmux("display-message", "-p", "-t", "t", "#{pane_pid}"))
            pid = program_pid(pane_pid, env.slvictor)
            if not check(pid is not None, f"{label}: slvictor process not found"):
                continue
            os.kill(pid, sig)
            rc = program.wait_end()
            check(rc == 128 + sig, f"{label}: exit status {rc}, want {128 + sig}")
            check_restored(program, program.finish(), label)
        finally:
            program.stop()


class Env:
    pass


def main():
    scenario, slvictor, slgame, sample = sys.argv[1:5]
    need_tools("tmux", "faketime", "stty")
    env = Env()
    env.slvictor = program(slvictor)
    with tempfile.TemporaryDirectory() as work:
        env.work = work
        env.template = os.path.join(work, "template")
        subprocess.run([*program(slgame), "build", sample, os.path.join(env.template, "GAME")], check=True,
                       stdout=subprocess.DEVNULL)
        try:
            if scenario == "run-80x25":
                scenario_run(env, 80, 25)
            elif scenario == "run-120x40":
                scenario_run(env, 120, 40)
            elif scenario == "run-132x43":
                scenario_run(env, 132, 43, filled=True)
            elif scenario == "help":
                scenario_help(env)
            elif scenario == "errors":
                scenario_errors(env)
            elif scenario == "killed":
                scenario_killed(env)
            elif scenario == "small-80x24":
                scenario_plain(env, "80x24 terminal", 80, 24, "screen")
            elif scenario == "small-60x20":
                scenario_plain(env, "60x20 terminal", 60, 20, "screen")
            elif scenario == "dumb":
                scenario_plain(env, "TERM=dumb", 80, 25, "dumb")
                scenario_plain(env, "TERM unset", 80, 25, None)
            else:
                sys.exit(f"unknown scenario {scenario}")
        except AssertionError as error:
            failures.append(str(error))
    finish(scenario)


if __name__ == "__main__":
    main()
