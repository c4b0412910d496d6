#!/usr/bin/env python3
"""slgame's command line: --help on standard output, dumps that find the
game's files in any case, a clear failure on a directory with no game; the
field list and the ranges build really takes, dumps with every field,
generate's contradictions, and generated games that are the same bytes on
every machine.

Usage: slgame_test.py SLGAME SAMPLE_GAME
"""
import filecmp
import hashlib
import os
import re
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
        check(usage.startswith("usage: slgame build") and
              all(w in usage for w in ("dump [--all]", "generate", "--seed", "slgame fields")),
              f"slgame {args}: no usage on {'stdout' if on_stdout else 'stderr'}: {usage!r}")
        check(other == "", f"slgame {args}: unexpected output {other!r}")


# Record sizes, in the order a build's line counts the records.
RECORDS = (("SLUSER.DAT", 1426, "user"), ("SLSHIP.DAT", 156, "ship"), ("SLPLAN.DAT", 172, "planet"),
           ("SLSECT.DAT", 128, "sector"), ("SLCORP.DAT", 110, "corporation"), ("SLOPENG.DAT", 182, "daily-log"),
           ("SLSMF.DAT", 186, "message"))


def check_wrote(r, what, game):
    """A build or generate says what it wrote, and where, counting the records
    of the files it wrote."""
    counts = [f"{os.path.getsize(os.path.join(game, name)) // size} {kind}" for name, size, kind in RECORDS]
    want = f"slgame: wrote {what} to {game} (8 files: {', '.join(counts[:-1])} and {counts[-1]} records)\n"
    check(r.stdout == want and r.stderr == "", f"slgame wrote {r.stdout!r} {r.stderr!r}, want {want!r}")


def test_dump(work):
    game = os.path.join(work, "GAME")
    r = run("build", SAMPLE, game)
    if not check(r.returncode == 0, f"build failed: {r.stderr}"):
        return
    check_wrote(r, f"the game of {SAMPLE}", game)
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


def listed_fields():
    """`slgame fields` as {kind: {field: (type, range text)}}."""
    r = run("fields")
    check(r.returncode == 0 and r.stderr == "", f"slgame fields: exit {r.returncode}, {r.stderr!r}")
    kinds, kind = {}, None
    for line in r.stdout.splitlines():
        head = re.match(r"^(\w+)( N)?: ", line)
        if head:
            kind = head.group(1)
            kinds[kind] = {}
        elif kind and re.match(r"^  \w", line):
            name, kind_of_value, rest = line.split(None, 2)
            kinds[kind][name] = (kind_of_value, rest)
    return kinds


def builds(work, line):
    """Whether build takes a description of one line, and its message."""
    description = os.path.join(work, "one.game")
    with open(description, "w") as f:
        f.write(line + "\n")
    r = run("build", description, os.path.join(work, "ONE"))
    return r.returncode == 0, r.stderr


def test_fields(work):
    kinds = listed_fields()
    check(list(kinds) == ["config", "user", "ship", "planet", "sector", "log", "message"],
          f"slgame fields lists the kinds {list(kinds)}")
    # Every field a full dump prints is listed under its kind.
    game = os.path.join(work, "FIELDS")
    run("build", SAMPLE, game)
    for line in run("dump", "--all", game).stdout.splitlines():
        kind = line.split()[0]
        for name in re.findall(r" (\w+)=", line):
            check(name in kinds.get(kind, {}), f"field {name} of {kind} is not listed by slgame fields")
    # The ranges listed are those build takes: each bound is taken, one
    # beyond it is refused with a message that names the field.
    numbered = {"user", "ship", "planet", "sector"}
    for kind, fields in kinds.items():
        for name, (type_name, rest) in fields.items():
            head = f"{kind} 1" if kind in numbered else kind
            bounds = re.match(r"^(-?\d+) to (-?\d+)", rest)
            length = re.match(r"^up to (\d+) characters", rest)
            if type_name in ("byte", "word", "integer", "longint", "count") and bounds:
                low, high = int(bounds.group(1)), int(bounds.group(2))
                cases = [(low, True), (high, True), (low - 1, False), (high + 1, False)]
                values = [(str(v), ok) for v, ok in cases]
            elif type_name == "text" and length:
                n = int(length.group(1))
                values = [('"' + "x" * n + '"', True), ('"' + "x" * (n + 1) + '"', False)]
            elif type_name == "sectors":
                values = [("1,5-9,5000", True), ("5001", False)]
            elif type_name in ("double", "real48"):
                values = [("1234.5", True), ("-1e6", True), ("x", False)] + \
                         ([("1.7e38", True), ("1.8e38", False)] if type_name == "real48" else [])
            else:
                check(False, f"{kind} {name}: no range to test in {type_name} {rest!r}")
                continue
            for value, ok in values:
                taken, message = builds(work, f"{head} {name}={value}")
                check(taken == ok, f"{kind} {name}={value[:20]}: build {'refused' if ok else 'took'} it {message!r}")
                if not ok:
                    check(name in message, f"{kind} {name}={value[:20]}: the message {message!r} names no field")


def test_unknown_field(work):
    kinds = listed_fields()
    for kind, head in (("user", "user 1"), ("ship", "ship 2"), ("config", "config"), ("message", "message")):
        taken, message = builds(work, f"{head} nmae=1")
        check(not taken and 'unknown field "nmae"' in message, f"{kind}: {message!r}")
        named = set(re.findall(r"\w+", message.split("its fields are", 1)[-1]))
        missing = set(kinds[kind]) - named
        check(not missing, f"{kind}: the message about an unknown field leaves out {sorted(missing)}")


def test_dump_all(work):
    game, again = os.path.join(work, "ALL"), os.path.join(work, "AGAIN")
    run("build", SAMPLE, game)
    full = run("dump", "--all", game)
    check(full.returncode == 0 and full.stderr == "", f"dump --all: exit {full.returncode}, {full.stderr!r}")
    check(run("dump", game, "--all").stdout == full.stdout, "dump DIR --all differs from dump --all DIR")
    lines = full.stdout.splitlines()
    # User 8 has no experience: the plain dump leaves it out, the full one shows it.
    check("experience=" not in next(l for l in run("dump", game).stdout.splitlines() if l.startswith("user 8 ")),
          "the plain dump shows a zero experience")
    user8 = next((l for l in lines if l.startswith("user 8 ")), "")
    check(" experience=0 " in user8 and " bountyAmount=0 " in user8 and " corpNumber=0 " in user8,
          f"dump --all: user 8 is {user8!r}")
    check(any(l.startswith("user 0 ") for l in lines) and any(l.startswith("sector 3 ") for l in lines),
          "dump --all leaves out records that are all zero")
    # What it prints builds the same files again.
    description = os.path.join(work, "all.game")
    with open(description, "w") as f:
        f.write(full.stdout)
    r = run("build", description, again)
    check(r.returncode == 0, f"build of dump --all: {r.stderr!r}")
    names = sorted(os.listdir(game))
    match, mismatch, errors = filecmp.cmpfiles(game, again, names, shallow=False)
    check(not mismatch and not errors, f"dump --all built again differs in {mismatch + errors}")


def test_generate_contradictions(work):
    # (arguments after generate, message part); each fails with exit 2 and writes nothing.
    cases = [
        (["G1", "--active", "20", "--users", "10"], "--active 20 is more than the 10 users"),
        (["G2", "--users", "10", "--active", "11"], "--active 11 is more than the 10 users"),
        (["G3", "--active", "101"], "--active 101 is more than the 100 users of the default --users"),
        (["G4", "--users", "10", "--users", "20"], "--users given twice"),
        (["--users", "10", "G5"], "generate needs its DIR first"),
        (["G6", "--users"], "--users needs a value"),
        (["G7", "--users", "65536"], "bad value for --users"),
        (["G8", "--players", "3"], "unknown option --players"),
    ]
    for args, part in cases:
        r = run("generate", *args, cwd=work)
        check(r.returncode == 2 and part in r.stderr, f"generate {args}: exit {r.returncode}, {r.stderr!r}")
        check(not any(os.path.exists(os.path.join(work, a)) for a in args if a.startswith("G")),
              f"generate {args}: wrote a game")
    r = run("generate", "OK", "--users", "10", "--active", "10", "--sectors", "5", "--log", "1", cwd=work)
    check(r.returncode == 0, f"generate with --active equal to --users: {r.stderr!r}")
    dump = run("dump", os.path.join(work, "OK")).stdout
    check(len(re.findall(r"^user \d+ .*active=1", dump, re.M)) == 10, "generate made not 10 active users")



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
    check_wrote(r, "a generated game", game)
    written = {name: hashlib.sha256(open(os.path.join(game, name), "rb").read()).hexdigest()
               for name in sorted(os.listdir(game))}
    for name in sorted(set(written) | set(GENERATED)):
        check(written.get(name) == GENERATED.get(name),
              f"generated {name}: sha256 {written.get(name)}, want {GENERATED.get(name)}")


SLGAME, SAMPLE = program(sys.argv[1]), sys.argv[2]
test_help()
with tempfile.TemporaryDirectory() as work:
    test_dump(work)
    test_fields(work)
    test_unknown_field(work)
    test_dump_all(work)
    test_generate_contradictions(work)
    test_generate(work)
finish("slgame")
