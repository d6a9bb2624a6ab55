#!/usr/bin/env python3
"""Checks that the folders of src/ include each other one way only.

Each folder may include the folders named for it below, and nothing else
of src/ (docs/development.md draws the same layers). A header made at build
time (pptb_version.h, pptb_install_dirs.h) has no folder and may be
included anywhere. Prints every include that breaks a layer, and exits 1
when there is one, or when the table itself has a circle or misses a folder.

    tools/check_layers.py [SOURCE_DIR]
"""
import os
import re
import sys

# Each folder and the folders it may include, from the bottom up.
LAYERS = {
    "base": [],                       # file layer, directories, conversions, code page 437
    "base/posix": ["base"],           # the file layer's calls on the real machine
    "lab": ["base"],                  # the lab's files as data
    "platform": ["lab", "base"],      # the machine's front and the backend contract
    "platform/posix": ["platform", "lab", "base"],
    "platform/sim": ["platform", "lab", "base"],
    "platform/sdl": ["platform/posix", "platform", "lab", "base"],
    "ui": ["platform", "lab", "base"],
    "input": ["platform", "lab", "base"],
    "settings": ["ui", "input", "platform", "lab", "base"],
    "register": ["ui", "input", "platform", "lab", "base"],
    "battery": ["settings", "register", "ui", "input", "platform", "lab", "base"],
    "shell": ["battery", "settings", "register", "ui", "input", "platform", "lab", "base"],
    "data": ["lab", "base"],          # pptb-data: no machine
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def circle_in_table():
    """A folder reached again from itself through the table, or None."""
    state = {}

    def visit(folder, path):
        if state.get(folder) == "done":
            return None
        if state.get(folder) == "open":
            return path[path.index(folder):] + [folder]
        state[folder] = "open"
        for below in LAYERS[folder]:
            found = visit(below, path + [folder])
            if found:
                return found
        state[folder] = "done"
        return None

    for folder in LAYERS:
        found = visit(folder, [])
        if found:
            return found
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    src = os.path.join(root, "src")
    problems = []

    for folder, below in LAYERS.items():
        for name in below:
            if name not in LAYERS:
                problems.append(f"table: {folder} names {name}, which is not a folder of the table")
    circle = circle_in_table()
    if circle:
        problems.append("table: a circle: " + " -> ".join(circle))

    for directory, _, files in sorted(os.walk(src)):
        folder = os.path.relpath(directory, src)
        sources = sorted(f for f in files if f.endswith((".cpp", ".h")))
        if not sources:
            continue
        if folder not in LAYERS:
            problems.append(f"src/{folder}: a folder that tools/check_layers.py does not place in a layer")
            continue
        for name in sources:
            path = os.path.join(directory, name)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    included = os.path.dirname(m.group(1))
                    if included == "" or included == folder:
                        continue
                    if included not in LAYERS:
                        problems.append(f"src/{folder}/{name}:{number}: includes \"{m.group(1)}\", "
                                        f"of no folder of src/")
                    elif included not in LAYERS[folder]:
                        problems.append(f"src/{folder}/{name}:{number}: includes \"{m.group(1)}\": "
                                        f"{folder}/ may include only {', '.join(LAYERS[folder]) or 'nothing'}")

    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"layers: {len(LAYERS)} folders, every include one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
