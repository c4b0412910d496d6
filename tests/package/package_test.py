#!/usr/bin/env python3
"""What a sysop's machine gets: `cmake --install` into a prefix, or the
Debian package that CPack builds. Both must hold the two programs, working,
their man pages (slvictor's covering every option of the help screen,
slgame's every command and option of its usage, both clean for mandoc), the
licence, and the examples: the sample game and systemd units that
systemd-analyze accepts. `cmake --install` puts no Debian-only file
anywhere. The package must pass lintian without an error or a warning and
without a hardening tag, its programs must pass hardening-check, its
description must name every form, and it must depend on exactly the
packages of the libraries its programs load.

Usage: package_test.py install|deb BUILD_DIR SAMPLE_GAME VERSION hardened|plain
(plain: a build without the hardening flags, the sanitized one, whose
hardening is not checked)
Exit 77 (skipped) when a tool is missing outside CI; in CI (CI=true) a
missing tool fails the test.
"""
import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import check, failures, finish, need_tools, program  # noqa: E402

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
EXAMPLES = ("sample.game", "slvictor.service", "slvictor.timer", "slvictor.opt")
# The files both installations hold, below the prefix; the package adds the
# Debian-only ones.
SCHEMAS = tuple(f"slvictor-{kind}.schema.json" for kind in ("ranking", "journal", "movers", "halloffame"))
INSTALLED = ["bin/slgame", "bin/slvictor", "share/man/man1/slvictor.1.gz", "share/man/man1/slgame.1.gz",
             "share/doc/slvictor/copyright"] + [f"share/doc/slvictor/examples/{name}" for name in EXAMPLES] + \
            [f"share/slvictor/schemas/{name}" for name in SCHEMAS]
DEBIAN_ONLY = ["share/doc/slvictor/changelog.Debian.gz", "share/lintian/overrides/slvictor"]
HARDENED = True  # set from the command line
# Every form of bulletin, as the description names it.
FORMS = ("ASCII", "ANSI", "PCBoard", "WildCat", "Ctrl-A", "HTML")


def run(args, **kwargs):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(args)} failed ({result.returncode}): "
                             f"{result.stderr.decode(errors='replace')}")
    return result.stdout.decode("utf-8", errors="replace")


def help_options(slvictor, slgame, sample, work):
    """Option names of the installed program's help screen, and a real run."""
    game = os.path.join(work, "GAME")
    run([*slgame, "build", sample, game])
    transcript = run([*slvictor, "/DP:GAME", "/?"], cwd=work, stdin=subprocess.DEVNULL)
    names = []
    for line in transcript.splitlines():
        if line.startswith(" /"):
            for part in line[:21].split(","):
                names.append(re.split(r"[:\[ ]", part.strip())[0])
    check(len(names) >= 17, f"help screen gave only the options {names}")
    subprocess.run([*slvictor, "/DP:GAME", "/DAY:A", "/ASCII"], cwd=work, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL)
    check(os.path.exists(os.path.join(work, "SLX1BULL.ASC")), "the installed slvictor made no bulletin")
    return names


def man_page_text(path, work):
    """The page rendered as text; it must render, and lint, cleanly."""
    source = os.path.join(work, os.path.basename(path)[:-len(".gz")])
    with open(source, "wb") as f:
        f.write(gzip.decompress(open(path, "rb").read()))
    result = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", "-ww", source],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check(result.returncode == 0 and not result.stderr,
          f"{path} does not render cleanly: {result.stderr.decode(errors='replace').strip()}")
    lint = subprocess.run(["mandoc", "-T", "lint", source], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(lint.returncode == 0 and not lint.stdout,
          f"mandoc -T lint {path}: {lint.stdout.decode(errors='replace').strip()}")
    os.remove(source)
    return result.stdout.decode("ascii", errors="replace")


def check_man_page(path, options, work):
    text = man_page_text(path, work)
    for heading in ("NAME", "SYNOPSIS", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES"):
        check(re.search(rf"^{heading}$", text, re.M), f"man page has no {heading} section")
    for option in options:
        check(re.search(rf"(^|\s|\(){re.escape(option)}\b|(^|\s){re.escape(option)}(\s|,|$)", text, re.M),
              f"man page does not describe {option}")
    for name in ("SLVICTOR.VAL", "PADLOCK.$$$", "ENDGAME.$$$", "SLUSER.DAT", "SLSMF.DAT"):
        check(name in text, f"man page does not name the file {name}")
    check(re.search(r"^\s+[0-9*,/-]+ [0-9*,/-]+ \* \* \* \S", text, re.M), "man page has no crontab line")
    check("status -eq 1" in text, "man page has no example that reacts to exit code 1")
    # Cron's PATH is /usr/bin:/bin: a bare "slvictor" in /usr/local/bin is not found.
    # systemd finds a bare ExecStart= name in /usr/local/bin and /usr/bin.
    calls = re.findall(r"(\S*)slvictor @/", text)
    check(len(calls) >= 3 and all(c.endswith(("/usr/bin/", "/usr/local/bin/")) or c == "ExecStart=" for c in calls),
          f"man page examples start slvictor as {calls}, want full paths")
    check("systemctl enable --now slvictor.timer" in words(text), "man page does not show the systemd timer")


def check_slgame_page(path, slgame, work):
    text = man_page_text(path, work)
    usage = run([*slgame, "--help"])
    words = set(re.findall(r"--\w+", usage)) | {"build", "dump", "generate", "-h"}
    for heading in ("NAME", "SYNOPSIS", "COMMANDS", "OPTIONS", "EXIT STATUS", "EXAMPLES"):
        check(re.search(rf"^{heading}$", text, re.M), f"slgame man page has no {heading} section")
    for word in sorted(words):
        check(re.search(rf"(^|\s){re.escape(word)}\b", text, re.M), f"slgame man page does not describe {word}")


def words(text):
    """The words of a text, without DEP-5's "." lines between paragraphs."""
    return " ".join(w for w in text.split() if w != ".")


def check_examples(usr, work, label):
    """The licence, the sample game and the systemd units, which
    systemd-analyze must accept with ExecStart at the installed program."""
    doc = os.path.join(usr, "share/doc/slvictor")
    copyright_file = os.path.join(doc, "copyright")
    if check(os.path.isfile(copyright_file), f"{label}: share/doc/slvictor/copyright missing"):
        text = open(copyright_file).read()
        licence = open(os.path.join(SOURCE, "LICENSE")).read()
        check(text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"),
              f"{label}: copyright is not in the machine-readable format")
        check(words(licence[licence.index("Permission is hereby"):]) in words(text),
              f"{label}: copyright does not hold the text of LICENSE")
        check("Copyright: 2026 the slvictor authors" in text, f"{label}: copyright names no holder")
    sources = {"sample.game": os.path.join(SOURCE, "sample")}
    for name in EXAMPLES:
        installed = os.path.join(doc, "examples", name)
        source = os.path.join(sources.get(name, os.path.join(SOURCE, "docs/examples")), name)
        check(os.path.isfile(installed) and open(installed, "rb").read() == open(source, "rb").read(),
              f"{label}: share/doc/slvictor/examples/{name} missing or not the one of the source")
    service = open(os.path.join(SOURCE, "docs/examples/slvictor.service")).read()
    timer = open(os.path.join(SOURCE, "docs/examples/slvictor.timer")).read()
    for text, line in ((service, "Type=oneshot"), (service, "SuccessExitStatus=1"),
                       (service, "ExecStart=slvictor @/srv/bbs/slvictor.opt"),
                       (timer, "OnCalendar=*-*-* 04:30"), (timer, "Persistent=true")):
        check(re.search(rf"^{re.escape(line)}$", text, re.M), f"the example units lack {line}")
    check(re.search(r"^WorkingDirectory=/\S+$", service, re.M), "slvictor.service has no WorkingDirectory")

    units = os.path.join(work, "units")
    os.makedirs(units, exist_ok=True)
    with open(os.path.join(units, "slvictor.service"), "w") as f:
        f.write(service.replace("ExecStart=slvictor ", f"ExecStart={usr}/bin/slvictor "))
    shutil.copy(os.path.join(doc, "examples/slvictor.timer"), units)
    # Documentation=man:slvictor(1) is looked up in the installed tree.
    env = dict(os.environ, MANPATH=os.path.join(usr, "share/man"))
    result = subprocess.run(["systemd-analyze", "verify", os.path.join(units, "slvictor.timer"),
                             os.path.join(units, "slvictor.service")],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    said = [line for line in result.stdout.decode(errors="replace").splitlines() if "slvictor" in line]
    check(result.returncode == 0 and not said, f"{label}: systemd-analyze verify: {said or result.returncode}")


def check_schemas(usr, label):
    """The JSON Schemas, as in the source."""
    for name in SCHEMAS:
        installed = os.path.join(usr, "share/slvictor/schemas", name)
        check(os.path.isfile(installed) and open(installed, "rb").read() ==
              open(os.path.join(SOURCE, "schemas", name), "rb").read(),
              f"{label}: share/slvictor/schemas/{name} missing or not the one of the source")


def check_tree(usr, sample, work, label):
    """usr: the installed prefix, holding bin/ and share/man/man1/."""
    programs = {}
    for name in ("slvictor", "slgame"):
        path = os.path.join(usr, "bin", name)
        if check(os.path.isfile(path) and os.access(path, os.X_OK), f"{label}: bin/{name} missing or not executable"):
            programs[name] = program(path)
    pages = {}
    for name in ("slvictor", "slgame"):
        path = os.path.join(usr, "share/man/man1", name + ".1.gz")
        if check(os.path.isfile(path), f"{label}: share/man/man1/{name}.1.gz missing"):
            pages[name] = path
    check_examples(usr, work, label)
    check_schemas(usr, label)
    if len(programs) < 2 or len(pages) < 2:
        return
    options = help_options(programs["slvictor"], programs["slgame"], sample, work)
    check_man_page(pages["slvictor"], options, work)
    check_slgame_page(pages["slgame"], programs["slgame"], work)


def files_below(root):
    return sorted(os.path.relpath(os.path.join(d, f), root) for d, _, names in os.walk(root) for f in names)


def test_install(build, sample, version, work):
    prefix = os.path.join(work, "prefix")
    run(["cmake", "--install", build, "--prefix", prefix])
    installed = files_below(prefix)
    check(installed == sorted(INSTALLED), f"cmake --install put {installed}, want {sorted(INSTALLED)}")
    check_tree(prefix, sample, os.path.join(work, "run"), "cmake --install")


def check_hardening(build, root):
    """The flags Debian builds with, in the build and in the programs."""
    commands = json.load(open(os.path.join(build, "compile_commands.json")))
    for entry in commands:
        # The project's own sources (not GoogleTest's, built beside them for another machine).
        if entry["file"].startswith(os.path.join(SOURCE, "src") + "/") or \
                entry["file"].startswith(os.path.join(SOURCE, "tools/slgame") + "/"):
            command = entry.get("command", " ".join(entry.get("arguments", [])))
            words = command.split()
            for flag in ("-D_FORTIFY_SOURCE=2", "-fstack-protector-strong"):
                check(flag in words, f"{entry['file']} compiled without {flag}")
            # Position-independent: the layers' libraries as -fPIC, the programs as -fPIE.
            check("-fPIE" in words or "-fPIC" in words, f"{entry['file']} compiled without -fPIE or -fPIC")
    for name in ("slvictor", "slgame"):
        # Control-flow protection is no flag of Debian's; slgame calls no libc
        # function whose buffer size the compiler sees, so nothing there is
        # fortified (its compile flags are checked above, and the lintian
        # override says so).
        options = ["--nocfprotection"] + (["--nofortify"] if name == "slgame" else [])
        result = subprocess.run(["hardening-check", *options, os.path.join(root, "usr/bin", name)],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        check(result.returncode == 0, f"hardening-check {name}: {result.stdout.decode(errors='replace')}")


# The multiarch directory of a Debian architecture the cross builds make.
MULTIARCH = {"arm64": "aarch64-linux-gnu", "armhf": "arm-linux-gnueabihf", "s390x": "s390x-linux-gnu"}


def loaded_libraries(program):
    """The paths of the libraries a program loads: ldd's for this machine's
    programs; for another machine's (which ldd cannot start) its NEEDED
    entries found in the target's multiarch directory."""
    arch = os.environ.get("SLV_TEST_DEB_ARCH")
    if not arch or arch == run(["dpkg", "--print-architecture"]).strip():
        paths = []
        for line in run(["ldd", program]).splitlines():
            found = re.search(r"=> (/\S+)", line) or re.match(r"\s*(/\S+)", line)
            if found:
                paths.append(found.group(1))
        return paths
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(\S+)\]", run(["readelf", "-d", program]))
    return [f"/lib/{MULTIARCH[arch]}/{lib}" for lib in needed]


def check_depends(fields, root):
    """Depends names exactly the packages of the libraries the programs load."""
    needed = set()
    for name in ("slvictor", "slgame"):
        for library in loaded_libraries(os.path.join(root, "usr/bin", name)):
            path = os.path.realpath(library)
            owner = subprocess.run(["dpkg", "-S", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            if owner.returncode != 0:  # the merged /usr: the package knows the /lib name
                owner = subprocess.run(["dpkg", "-S", library], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            check(owner.returncode == 0, f"{name} loads {path}, which no package holds")
            needed |= {p.split(":")[0] for p in owner.stdout.decode().split(": ")[0].split(", ")}
    depends = {d.strip().split()[0].split(":")[0] for d in fields.get("Depends", "").split(",") if d.strip()}
    check(depends == needed, f"Depends: {fields.get('Depends')}; the programs load libraries of {sorted(needed)}")


def test_deb(build, sample, version, work):
    out = os.path.join(work, "out")
    run(["cpack", "-G", "DEB", "-B", out, "--config", os.path.join(build, "CPackConfig.cmake")])
    debs = [f for f in os.listdir(out) if f.endswith(".deb")]
    if not check(len(debs) == 1, f"cpack made {debs}, want one .deb"):
        return
    deb = os.path.join(out, debs[0])

    info = run(["dpkg-deb", "-I", deb])
    fields = dict(re.findall(r"^ (\S+): (.*)$", info, re.M))
    # A cross build names the target's architecture.
    arch = os.environ.get("SLV_TEST_DEB_ARCH") or run(["dpkg", "--print-architecture"]).strip()
    check(fields.get("Package") == "slvictor", f"Package: {fields.get('Package')}")
    check(fields.get("Version", "").startswith(version + "-"), f"Version: {fields.get('Version')}, want {version}-N")
    check(fields.get("Architecture") == arch, f"Architecture: {fields.get('Architecture')}, want {arch}")
    check(re.fullmatch(r".+ <[^@ ]+@[^> ]+>", fields.get("Maintainer", "")), f"Maintainer: {fields.get('Maintainer')}")
    check("libc6" in fields.get("Depends", ""), f"Depends: {fields.get('Depends')} lacks libc6")
    description = " ".join(run(["dpkg-deb", "-f", deb, "Description"]).split())
    check(all(form in description for form in FORMS), f"the Description names not every form {FORMS}: {description}")
    check(fields.get("Section") and fields.get("Priority"), "no Section or Priority")

    listing = run(["dpkg-deb", "-c", deb])
    entries = {}
    for line in listing.splitlines():
        parts = line.split(None, 5)
        entries[parts[5]] = (parts[0], parts[1])
    regular = sorted(name for name, (mode, _) in entries.items() if mode.startswith("-"))
    want = sorted(f"./usr/{name}" for name in INSTALLED + DEBIAN_ONLY)
    check(regular == want, f"package files {regular}, want {want}")
    for name in want:
        mode, owner = entries.get(name, ("", ""))
        executable = name.startswith("./usr/bin/")
        check(mode == ("-rwxr-xr-x" if executable else "-rw-r--r--"), f"{name}: mode {mode}")
        check(owner == "root/root", f"{name}: owner {owner}")

    lintian = subprocess.run(["lintian", "-I", "--fail-on", "error,warning", deb],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    said = lintian.stdout.decode(errors="replace")
    problems = [line for line in said.splitlines()
                if line.startswith(("E:", "W:")) or (HARDENED and line.startswith("I:") and ": hardening-" in line)]
    check(lintian.returncode == 0 and not problems, f"lintian ({lintian.returncode}): {problems or said.strip()}")

    root = os.path.join(work, "root")
    run(["dpkg-deb", "-x", deb, root])
    with open(os.path.join(root, "usr/share/doc/slvictor/changelog.Debian.gz"), "rb") as f:
        changelog = gzip.decompress(f.read()).decode()
    check(changelog.startswith(f"slvictor ({fields.get('Version')}) "),
          f"changelog.Debian does not start with the package's version: {changelog[:40]!r}")
    check(f" -- {fields.get('Maintainer')}  " in changelog, "changelog.Debian is not signed by the Maintainer")
    if HARDENED:
        check_hardening(build, root)
    check_depends(fields, root)
    check_tree(os.path.join(root, "usr"), sample, os.path.join(work, "run"), "package")


def main():
    global HARDENED
    kind, build, sample, version, hardening = sys.argv[1:6]
    HARDENED = hardening == "hardened"
    tools = ("groff", "mandoc", "systemd-analyze")
    if kind == "install":
        need_tools("cmake", *tools)
    else:
        need_tools("cpack", "dpkg-deb", "dpkg-shlibdeps", "lintian", "hardening-check", "ldd", "readelf", *tools)
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(os.path.join(work, "run"))
        try:
            (test_install if kind == "install" else test_deb)(build, sample, version, work)
        except AssertionError as error:
            failures.append(str(error))
    finish(kind)


if __name__ == "__main__":
    main()
