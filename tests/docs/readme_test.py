#!/usr/bin/env python3
"""The README's examples run as written: its options file and systemd units
are the shipped examples, and so are the Windows event batch and options
file that docs/windows.md shows, and the README's Windows first run is that
of the zip's README.TXT; its first run, crontab lines and timed event do on
the sample game what the README says, with /srv/bbs standing for a
temporary directory and the installed program for the built one.

Usage: readme_test.py SLVICTOR SLGAME SOURCE_DIR
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import check, finish, need_tools, program  # noqa: E402

FRIDAY = "2026-12-25 22:05:07"


def blocks(text):
    """The indented code blocks of a Markdown text (four blanks or more, also
    inside a list item), each as its lines without the common indentation."""
    found, current = [], []

    def close():
        while current and current[-1] == "":
            current.pop()
        if current:
            indent = min(len(line) - len(line.lstrip(" ")) for line in current if line)
            found.append([line[indent:] for line in current])
        current.clear()

    for line in text.split("\n"):
        if line.startswith("    ") and line.strip():
            current.append(line)
        elif not line.strip() and current:
            current.append("")
        else:
            close()
    close()
    return found


def directives(lines):
    """A unit's settings, without its comments and blank lines."""
    return [line.strip() for line in lines if line.strip() and not line.strip().startswith("#")]


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def unit(all_blocks, header):
    for block in all_blocks:
        if header in block:
            start = block.index(header) + 1
            rest = block[start:]
            end = next((k for k, line in enumerate(rest) if line.startswith("# /etc/systemd/")), len(rest))
            return rest[:end]
    return None


def test_shipped_examples(all_blocks, source):
    example_options = read(os.path.join(source, "docs/examples/slvictor.opt")).split("\n")
    example_options = [line for line in example_options if line]
    option_blocks = [b for b in all_blocks if b and b[0].startswith("/DP:")]
    check(len(option_blocks) >= 2, f"{len(option_blocks)} options files in the README, want the walk-through's and cron's")
    for block in option_blocks:
        check(block == example_options, f"README options {block} differ from docs/examples/slvictor.opt")
    for name in ("slvictor.service", "slvictor.timer"):
        shown = unit(all_blocks, f"# /etc/systemd/system/{name}")
        if check(shown is not None, f"no {name} in the README"):
            shipped = read(os.path.join(source, "docs/examples", name)).split("\n")
            check(directives(shown) == directives(shipped),
                  f"README {name} {directives(shown)} differs from docs/examples/{name} {directives(shipped)}")


def test_windows_examples(all_blocks, source):
    """docs/windows.md shows the zip's event batch and options file as
    shipped, and the README's Windows section the first run of the zip's
    README.TXT."""
    windows_blocks = blocks(read(os.path.join(source, "docs/windows.md")))
    shown = {
        "docs/examples/windows/SLEVENT.CMD": next((b for b in windows_blocks if b and b[0] == "@ECHO OFF"), None),
        "docs/examples/windows/SLVICTOR.OPT": next(
            (b for b in windows_blocks if b and b[0].startswith("; SLVICTOR.OPT")), None),
    }
    for path, block in shown.items():
        if check(block is not None, f"no {os.path.basename(path)} in docs/windows.md"):
            shipped = read(os.path.join(source, path)).rstrip("\n").split("\n")
            check(block == shipped, f"docs/windows.md's {os.path.basename(path)} differs from {path}")
    first_run = [b for b in all_blocks if b and b[0] == "cd /d C:\\SLVICTOR"]
    zip_readme = [b for b in blocks(read(os.path.join(source, "packaging/windows/README.TXT")))
                  if b and b[0] == "cd /d C:\\SLVICTOR"]
    check(len(first_run) == 1 and first_run == zip_readme,
          f"the README's Windows first run {first_run} is not README.TXT's {zip_readme}")


class Board:
    """/srv/bbs as a temporary directory, with the sample game in slanes/."""

    def __init__(self, work, slvictor, slgame, source, name):
        self.root = os.path.join(work, name)
        self.bbs = os.path.join(self.root, "srv/bbs")
        os.makedirs(os.path.join(self.bbs, "bin"))
        os.makedirs(os.path.join(self.bbs, "bulletins"))
        os.makedirs(os.path.join(self.root, "www/slanes"))  # the web server's directory
        subprocess.run([*program(slgame), "build", os.path.join(source, "sample/sample.game"),
                        os.path.join(self.bbs, "slanes")], check=True, stdout=subprocess.DEVNULL)
        self.slvictor = " ".join(shlex.quote(w) for w in ["faketime", "-f", FRIDAY, *program(slvictor)])

    def text(self, line):
        """A line of the README with its paths in this board."""
        for installed in ("/usr/local/bin/slvictor", "/usr/bin/slvictor"):
            line = line.replace(installed, self.slvictor)
        return line.replace("/srv/bbs", self.bbs).replace("/var/www/html", os.path.join(self.root, "www"))

    def options(self, lines):
        with open(os.path.join(self.bbs, "slvictor.opt"), "w", encoding="utf-8") as f:
            f.write("".join(self.text(line) + "\n" for line in lines))

    def sh(self, script, path_dirs=()):
        env = dict(os.environ, PATH=":".join([*path_dirs, "/usr/bin", "/bin"]))
        return subprocess.run(["sh", "-c", script], cwd=self.root, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def exists(self, name):
        return os.path.exists(os.path.join(self.bbs, name))

    def cron(self, line):
        """A crontab line run as cron runs it: its command by sh, with only
        PATH=/usr/bin:/bin in the environment (and a sanitized build's
        options, which are the test's) and standard input closed; whatever
        either stream prints is what cron mails."""
        command = self.text(line.split(" ", 5)[5])
        sanitizers = [f"{k}={v}" for k, v in os.environ.items() if k in ("ASAN_OPTIONS", "UBSAN_OPTIONS")]
        return subprocess.run(["env", "-i", "PATH=/usr/bin:/bin", *sanitizers, "sh", "-c", command], cwd=self.root,
                              preexec_fn=lambda: os.close(0), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)


def test_first_run(all_blocks, board, options):
    command = next((b[0] for b in all_blocks if b and b[0].startswith("cd /srv/bbs && /usr/bin/slvictor")), None)
    if not check(command is not None, "no first run in the walk-through"):
        return
    board.options(options)
    r = board.sh(board.text(command))
    check("exit code 0" in r.stdout, f"first run: {r.stdout[-300:]!r}")
    check("\u00bb Made 6 bulletins (ASCII, ANSI, PCBoard): 10 players ranked BYCALC...\n" in r.stdout,
          f"first run: no summary line as the README shows it: {r.stdout[-300:]!r}")
    check("\u00bb End SL-VICTOR Run..." in r.stdout, "first run: no end line")
    for name in ("SLX1BULL.ASC", "SLX1BULL.ANS", "SLX1BULL", "SLX1JRNL.ASC", "SLVICTOR.VAL"):
        check(board.exists(name), f"first run made no {name}")
    # The shipped options do not end the sample game on its first run.
    check(not board.exists("ENDGAME.$$$"), "the example options end the sample game")


def test_crontab_lines(text, board, options):
    lines = [line.strip() for line in text.split("\n") if re.match(r"^\s*30 4 \* \* \* ", line)]
    check(len(lines) >= 2, f"{len(lines)} crontab lines, want the nightly one and the web site's")
    board.options(options + ["/HTML", "/BLTDIR:/srv/bbs/bulletins"])
    for line in lines:
        r = board.cron(line)
        check(r.returncode == 0, f"crontab line {line!r}: exit {r.returncode}: {r.stdout[-300:]}")
        log = os.path.join(board.bbs, "slvictor.log")
        check(os.path.exists(log) and "End SL-VICTOR Run" in read(log), f"crontab line {line!r}: no transcript")
        if "cp " in line:
            check(os.path.exists(os.path.join(board.root, "www/slanes/SLX1BULL.HTM")),
                  "the web site's crontab line copied no page")


def test_cron_mails_failures(text, board, options):
    """The nightly crontab line: a night without a problem mails nothing, and
    a wrong /DP is mailed (what the line prints) and kept in the log."""
    line = next((l.strip() for l in text.split("\n") if re.match(r"^\s*30 4 \* \* \* .*slvictor\.log[^;]*$", l)),
                None)
    if not check(line is not None, "no nightly crontab line in the README"):
        return
    log = os.path.join(board.bbs, "slvictor.log")
    board.options(options)
    r = board.cron(line)
    check(r.stdout == "", f"a good night mails {r.stdout[:300]!r}")
    check("End SL-VICTOR Run" in read(log), "a good night left no transcript in the log")
    board.options(["/DP:/srv/bbs/nosuch" if o.startswith("/DP:") else o for o in options])
    r = board.cron(line)
    check("**ERROR** [3] - Path not found." in r.stdout and "SLCFIG.DAT" in r.stdout,
          f"a wrong /DP mails {r.stdout[:300]!r}, not its error report")
    check(read(log).count("**ERROR** [3]") == 1, "the log does not keep the wrong /DP's report")


def test_timed_event(all_blocks, board, options):
    script = next((b for b in all_blocks if b and b[0] == "#!/bin/sh"), None)
    if not check(script is not None, "no timed event in the README"):
        return
    stubs = os.path.join(board.root, "stubs")
    os.makedirs(stubs)
    with open(os.path.join(stubs, "mail"), "w") as f:
        f.write("#!/bin/sh\ncat > \"$(dirname \"$0\")/../mailed\"\n")
    with open(os.path.join(board.bbs, "bin/restart-slanes"), "w") as f:
        f.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/../restarted\"\n")
    for stub in (os.path.join(stubs, "mail"), os.path.join(board.bbs, "bin/restart-slanes")):
        os.chmod(stub, 0o755)
    event = "\n".join(board.text(line) for line in script) + "\n"

    board.options(options)
    r = board.sh(event, [stubs])
    check(r.returncode == 0, f"timed event, game going on: exit {r.returncode}")
    check(not board.exists("restarted") and not os.path.exists(os.path.join(board.root, "mailed")),
          "timed event reacted to a plain run")

    board.options(options + ["/ENDBYDATE:2026-12-01"])
    r = board.sh(event, [stubs])
    check(board.exists("restarted"), "timed event: the end of the game restarted nothing")
    check(not board.exists("ENDGAME.$$$"), "timed event: the end marker was not removed")

    os.remove(os.path.join(board.bbs, "slvictor.opt"))  # a usage error (64): mailed
    r = board.sh(event, [stubs])
    mailed = os.path.join(board.root, "mailed")
    check(os.path.exists(mailed) and "exit code 64" in read(mailed), "timed event: a failed run was not mailed")


SLVICTOR, SLGAME, SOURCE = sys.argv[1:4]
need_tools("faketime")
readme = read(os.path.join(SOURCE, "README.md"))
all_blocks = blocks(readme)
test_shipped_examples(all_blocks, SOURCE)
test_windows_examples(all_blocks, SOURCE)
example = [line for line in read(os.path.join(SOURCE, "docs/examples/slvictor.opt")).split("\n") if line]
with tempfile.TemporaryDirectory() as work:
    test_first_run(all_blocks, Board(work, SLVICTOR, SLGAME, SOURCE, "first"), example)
    test_crontab_lines(readme, Board(work, SLVICTOR, SLGAME, SOURCE, "cron"), example)
    test_cron_mails_failures(readme, Board(work, SLVICTOR, SLGAME, SOURCE, "mail"), example)
    test_timed_event(all_blocks, Board(work, SLVICTOR, SLGAME, SOURCE, "event"), example)
finish("README examples")
