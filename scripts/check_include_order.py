#!/usr/bin/env python3
"""Keeps the game folders' includes pointing one way.

Each folder may include its own headers, the engine's and those of folders earlier in LAYERS;
an include of a later folder is a fault. The engine includes no game folder at all.
Usage: scripts/check_include_order.py [ROOT]   (exit 1 with one line per fault)
"""
import pathlib
import re
import sys

# Bottom first. Content counts, preference keys and the object pool are shared by everyone;
# sound, effects and the platform services serve the screens; the stored progress and the
# screens; the run hub; then what reports into the hub (camera, actors, hazards); replays and
# the program itself on top.
LAYERS = [
    "content",
    "pools",
    "presentation",
    "services",
    "progression",
    "run",
    "camera",
    "actors",
    "hazards",
    "replay",
    "app",
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)


def faults(root):
    rank = {name: i for i, name in enumerate(LAYERS)}
    found = set()
    for folder in LAYERS + ["engine"]:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            rel = path.relative_to(root).as_posix()
            for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
                if target not in rank:
                    continue
                if folder == "engine":
                    found.add(f"{rel} -> {target}/ (the engine includes no game code)")
                elif rank[target] > rank[folder]:
                    found.add(f"{rel} -> {target}/")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    found = sorted(faults(root))
    for f in found:
        print(f"include climbs the folder order ({' < '.join(LAYERS)}): {f}")
    if not found:
        print(f"include order: {len(LAYERS)} game folders include one way")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
