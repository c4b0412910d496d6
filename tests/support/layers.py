#!/usr/bin/env python3
"""Fails when a source under src/ includes a header of a layer above its own.

The layers, bottom up; a layer may include its own headers and those of the
layers listed before it. The linker does not check this (a program links all
the layers' libraries, so a call upward resolves): this test is the guard.

platform/ holds the interface headers, its portable sources and one
directory per backend (posix/, win32/): only platform/ itself includes a
backend's headers or backend.h, and no backend includes another's.

Each layer is also a namespace of its name, so that a call site shows the
layer it reaches: every source of a layer opens its namespace (main.cpp,
the program's entry, alone stays outside), and none brings another layer's
names in unqualified with a using-directive or using-declaration."""
import pathlib
import re
import sys

LAYERS = ["platform", "util", "console", "host", "scoring", "history", "gameend", "bulletins", "run"]
# Layers that stand side by side: neither may include the other.
SIDE_BY_SIDE = {("gameend", "bulletins")}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/', re.M)
PLATFORM_INCLUDE = re.compile(r'^\s*#\s*include\s+"platform/([a-z0-9_]+)[/.]', re.M)
USING = re.compile(r'^\s*using\s+(?:namespace\s+)?(?:::)?([a-z]+)\b(?!\s*=)', re.M)
BACKENDS = ["posix", "win32"]
PLATFORM_PRIVATE = BACKENDS + ["backend"]


def namespace_problems(path, layer, text):
    found = []
    opens = re.search(rf'^\s*namespace\s+{layer}(::[a-z:]+)?\s*\{{', text, re.M)
    if path.name == "main.cpp" and layer == "run":
        if opens:
            found.append(f"{path}: main is the program's entry, outside every layer's namespace")
    elif not opens:
        found.append(f"{path}: its names are not in namespace {layer}")
    for target in USING.findall(text):
        if target in LAYERS and target != layer:
            found.append(f"{path}: brings {target}'s names in with using")
    return found


def problems(src):
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        parts = path.relative_to(src).parts
        layer = parts[0]
        backend = parts[1] if layer == "platform" and len(parts) == 3 else None
        # A layer's other build of one of its files: the history without SQLite.
        variant = len(parts) == 3 and layer == "history" and parts[1] == "without-sqlite"
        if layer not in LAYERS or (len(parts) > 2 and backend not in BACKENDS and not variant):
            found.append(f"{path}: directory is not a layer")
            continue
        text = path.read_text(encoding="latin-1")
        found += namespace_problems(path, layer, text)
        for target in PLATFORM_INCLUDE.findall(text):
            if target not in PLATFORM_PRIVATE:
                continue
            if layer != "platform":
                found.append(f"{path}: includes the platform's own platform/{target}")
            elif backend is not None and target in BACKENDS and target != backend:
                found.append(f"{path}: backend {backend}/ includes {target}/")
        for target in INCLUDE.findall(text):
            if target not in LAYERS:
                found.append(f"{path}: includes from unknown directory {target}/")
            elif LAYERS.index(target) > LAYERS.index(layer) or (layer, target) in SIDE_BY_SIDE \
                    or (target, layer) in SIDE_BY_SIDE:
                found.append(f"{path}: {layer}/ includes {target}/")
    return found


if __name__ == "__main__":
    src = pathlib.Path(sys.argv[1])
    bad = problems(src)
    if not any(src.glob("*/*.cpp")) or not any(src.glob("platform/*/*.cpp")):
        bad.append(f"{src}: no sources found")
    for line in bad:
        print(line)
    sys.exit(1 if bad else 0)
