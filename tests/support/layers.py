#!/usr/bin/env python3
"""Fails when a source under src/ includes a header of a layer above its own.

The layers, bottom up; a layer may include its own headers and those of the
layers listed before it."""
import pathlib
import re
import sys

LAYERS = ["platform", "util", "console", "host", "scoring", "history", "gameend", "bulletins", "run"]
# Layers that stand side by side: neither may include the other.
SIDE_BY_SIDE = {("gameend", "bulletins")}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/', re.M)


def problems(src):
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path.parent.parent != src:
            continue
        layer = path.parent.name
        if layer not in LAYERS:
            found.append(f"{path}: directory is not a layer")
            continue
        for target in INCLUDE.findall(path.read_text(encoding="latin-1")):
            if target not in LAYERS:
                found.append(f"{path}: includes from unknown directory {target}/")
            elif LAYERS.index(target) > LAYERS.index(layer) or (layer, target) in SIDE_BY_SIDE \
                    or (target, layer) in SIDE_BY_SIDE:
                found.append(f"{path}: {layer}/ includes {target}/")
    return found


if __name__ == "__main__":
    src = pathlib.Path(sys.argv[1])
    bad = problems(src)
    if not any(src.glob("*/*.cpp")):
        bad.append(f"{src}: no sources found")
    for line in bad:
        print(line)
    sys.exit(1 if bad else 0)
