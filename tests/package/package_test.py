#!/usr/bin/env python3
"""What a sysop's machine gets: `cmake --install` into a prefix, or the
Debian package that CPack builds. Both must hold the two programs, working,
and the man page, covering every option of the help screen.

Usage: package_test.py install|deb BUILD_DIR SAMPLE_GAME VERSION
Exit 77 (skipped) when a tool is missing outside CI; in CI (CI=true) a
missing tool fails the test.
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import check, failures, finish, need_tools  # noqa: E402





def run(args, **kwargs):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(args)} failed ({result.returncode}): "
                             f"{result.stderr.decode(errors='replace')}")
    return result.stdout.decode("utf-8", errors="replace")


def help_options(slvictor, slgame, sample, work):
    """Option names of the installed program's help screen, and a real run."""
    game = os.path.join(work, "GAME")
    run([slgame, "build", sample, game])
    transcript = run([slvictor, "/DP:GAME", "/?"], cwd=work, stdin=subprocess.DEVNULL)
    names = []
    for line in transcript.splitlines():
        if line.startswith(" /"):
            for part in line[:21].split(","):
                names.append(re.split(r"[:\[ ]", part.strip())[0])
    check(len(names) >= 17, f"help screen gave only the options {names}")
    subprocess.run([slvictor, "/DP:GAME", "/DAY:A", "/ASCII"], cwd=work, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL)
    check(os.path.exists(os.path.join(work, "SLX1BULL.ASC")), "the installed slvictor made no bulletin")
    return names


def check_man_page(path, options):
    data = open(path, "rb").read()
    if path.endswith(".gz"):
        data = gzip.decompress(data)
    source = os.path.join(os.path.dirname(path), "check.1")
    with open(source, "wb") as f:
        f.write(data)
    result = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", "-ww", source],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    os.remove(source)
    check(result.returncode == 0 and not result.stderr,
          f"man page does not render cleanly: {result.stderr.decode(errors='replace').strip()}")
    text = result.stdout.decode("ascii", errors="replace")
    for heading in ("NAME", "SYNOPSIS", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES"):
        check(re.search(rf"^{heading}$", text, re.M), f"man page has no {heading} section")
    for option in options:
        check(re.search(rf"(^|\s|\(){re.escape(option)}\b|(^|\s){re.escape(option)}(\s|,|$)", text, re.M),
              f"man page does not describe {option}")
    for name in ("SLVICTOR.VAL", "PADLOCK.$$$", "ENDGAME.$$$", "SLUSER.DAT", "SLSMF.DAT"):
        check(name in text, f"man page does not name the file {name}")
    check(re.search(r"^\s+[0-9*,/-]+ [0-9*,/-]+ \* \* \* \S", text, re.M), "man page has no crontab line")
    check("status -eq 1" in text, "man page has no example that reacts to exit code 1")


def check_tree(usr, sample, work, label):
    """usr: the installed prefix, holding bin/ and share/man/man1/."""
    programs = {}
    for name in ("slvictor", "slgame"):
        path = os.path.join(usr, "bin", name)
        if check(os.path.isfile(path) and os.access(path, os.X_OK), f"{label}: bin/{name} missing or not executable"):
            programs[name] = path
    pages = [p for p in ("slvictor.1.gz", "slvictor.1") if os.path.isfile(os.path.join(usr, "share/man/man1", p))]
    if len(programs) < 2 or not check(pages, f"{label}: share/man/man1/slvictor.1 missing"):
        return
    options = help_options(programs["slvictor"], programs["slgame"], sample, work)
    check_man_page(os.path.join(usr, "share/man/man1", pages[0]), options)


def test_install(build, sample, version, work):
    prefix = os.path.join(work, "prefix")
    run(["cmake", "--install", build, "--prefix", prefix])
    check_tree(prefix, sample, os.path.join(work, "run"), "cmake --install")


def test_deb(build, sample, version, work):
    out = os.path.join(work, "out")
    run(["cpack", "-G", "DEB", "-B", out, "--config", os.path.join(build, "CPackConfig.cmake")])
    debs = [f for f in os.listdir(out) if f.endswith(".deb")]
    if not check(len(debs) == 1, f"cpack made {debs}, want one .deb"):
        return
    deb = os.path.join(out, debs[0])

    info = run(["dpkg-deb", "-I", deb])
    fields = dict(re.findall(r"^ (\S+): (.*)$", info, re.M))
    arch = run(["dpkg", "--print-architecture"]).strip()
    check(fields.get("Package") == "slvictor", f"Package: {fields.get('Package')}")
    check(fields.get("Version", "").startswith(version + "-"), f"Version: {fields.get('Version')}, want {version}-N")
    check(fields.get("Architecture") == arch, f"Architecture: {fields.get('Architecture')}, want {arch}")
    check(re.fullmatch(r".+ <[^@ ]+@[^> ]+>", fields.get("Maintainer", "")), f"Maintainer: {fields.get('Maintainer')}")
    for library in ("libc6", "libstdc++6"):
        check(library in fields.get("Depends", ""), f"Depends: {fields.get('Depends')} lacks {library}")
    check(fields.get("Description", "").strip(), "no Description")
    check(fields.get("Section") and fields.get("Priority"), "no Section or Priority")

    listing = run(["dpkg-deb", "-c", deb])
    entries = {}
    for line in listing.splitlines():
        parts = line.split(None, 5)
        entries[parts[5]] = (parts[0], parts[1])
    regular = sorted(name for name, (mode, _) in entries.items() if mode.startswith("-"))
    want = ["./usr/bin/slgame", "./usr/bin/slvictor", "./usr/share/man/man1/slvictor.1.gz"]
    check(regular == want, f"package files {regular}, want {want}")
    for name in want:
        mode, owner = entries.get(name, ("", ""))
        executable = name.startswith("./usr/bin/")
        check(mode == ("-rwxr-xr-x" if executable else "-rw-r--r--"), f"{name}: mode {mode}")
        check(owner == "root/root", f"{name}: owner {owner}")

    root = os.path.join(work, "root")
    run(["dpkg-deb", "-x", deb, root])
    check_tree(os.path.join(root, "usr"), sample, os.path.join(work, "run"), "package")


def main():
    kind, build, sample, version = sys.argv[1:5]
    if kind == "install":
        need_tools("cmake", "groff")
    else:
        need_tools("cpack", "dpkg-deb", "dpkg-shlibdeps", "groff")
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(os.path.join(work, "run"))
        try:
            (test_install if kind == "install" else test_deb)(build, sample, version, work)
        except AssertionError as error:
            failures.append(str(error))
    finish(kind)


if __name__ == "__main__":
    main()
