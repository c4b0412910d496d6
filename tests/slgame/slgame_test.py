#!/usr/bin/env python3
"""slgame's command line: --help on standard output, dumps that find the
game's files in any case, a clear failure on a directory with no game, and
generated games that are the same bytes on every machine.

Usage: slgame_test.py SLGAME SAMPLE_GAME
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import check, finish, program  # noqa: E402


def run(*args, cwd=None):
    return subprocess.run([*SLGAME, *args], cwd=cwd, stdin=subprocess.DEVNULL,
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


# The files of one small generated game, as x86-64, arm64, armhf and s390x
# all write them: a seed is the same game everywhere, so a large game
# generated on one machine can be compared with the same run on another.
GENERATED = {
    "SLCFIG.DAT": "c83370acb97efbbc6535d53b61428260572a2e92284ebf8b38fc8bf7c30fda76",
    "SLCORP.DAT": "213e3a2ae54f25b06fa2c6712c23310e8cea297ecc0d77c984cf1372e8c115f3",
    "SLOPENG.DAT": "efb0da01628617030a3b57dfd290769deca2f1bf910dbaef62eb28a065d1029e",
    "SLPLAN.DAT": "738890a99e2bb611f634d5e2cc3d59a6d089f2fc06f740444aba3749f3532aa4",
    "SLSECT.DAT": "f1e47794ea4eec92e3e5edcbd65166edd008ceac0715e359d61cfde62211732f",
    "SLSHIP.DAT": "6ff6f76d85ab79248d12ad7e49a3f202205600260316d1e7d43c413b061abfd2",
    "SLSMF.DAT": "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
    "SLUSER.DAT": "cfc90c6127529815c7b01ae98e4477c62517ab941423d00701ef9958f2459fdd",
}


def test_generate(work):
    game = os.path.join(work, "generated")
    r = run("generate", game, "--seed", "2026", "--users", "40", "--sectors", "300", "--ships", "50",
            "--planets", "30", "--log", "20")
    if not check(r.returncode == 0, f"generate failed: {r.stderr}"):
        return
    written = {name: hashlib.sha256(open(os.path.join(game, name), "rb").read()).hexdigest()
               for name in sorted(os.listdir(game))}
    for name in sorted(set(written) | set(GENERATED)):
        check(written.get(name) == GENERATED.get(name),
              f"generated {name}: sha256 {written.get(name)}, want {GENERATED.get(name)}")


SLGAME, SAMPLE = program(sys.argv[1]), sys.argv[2]
test_help()
with tempfile.TemporaryDirectory() as work:
    test_dump(work)
    test_generate(work)
finish("slgame")
