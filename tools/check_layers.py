#!/usr/bin/env python3
"""Checks that the folders of src/ include each other one way only, and so
do the units of the platform front.

Each folder may include the folders named for it below, and nothing else
of src/ (docs/development.md draws the same layers). A header made at build
time (pptb_version.h, pptb_install_dirs.h) has no folder and may be
included anywhere. Inside the front (src/platform/NAME.h and NAME.cpp, one
unit each) a unit includes only the units before it in FRONT_UNITS, and a
backend only the units of the front named for it in BACKEND_SEES. Prints
every include that breaks a layer or the front's order, and exits 1 when
there is one, or when a table itself has a circle or misses a folder or a
unit.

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

# The units of the front, from the bottom up (poll.cpp draws the same order):
# each includes only those before it.
FRONT = "platform"
FRONT_UNITS = [
    # what the front hands a machine, and what the machine answers
    "picture",          # the 640x480 picture a present hands over, and its composing
    "scaling",          # where the picture lies on a screen
    "machine_answers",  # the station's answers a machine gives
    "backend",          # the contract with the machine below
    # numbers and font data
    "graph_numbers",
    "hershey",
    "font_data",
    # the devices: state that the machine (or the heartbeat above) feeds
    "input_news",
    "key_clock",        # a key's time from the display server's stamp
    "clock",
    "keyboard",
    "mouse_driver",
    "screen",           # the graphics state and the drawing into it
    "display",          # the frame on the display and its picture
    "text",
    "font_places",
    # the heartbeat, calling down
    "present",
    "poll",
    "program_calls",
    # the rest of the system's calls
    "tone",
    "port",
    "console",
    "machine_state",
    "graph",
    "halt",
    "halting_files",
    "platform",         # the whole front for the system, and its reset
]

# The units of the front that each backend may include: the contract, the
# picture it shows, and the devices it feeds.
BACKEND_SEES = {
    "platform/posix": ["backend"],
    "platform/sdl": ["backend", "machine_answers", "picture", "scaling", "display", "key_clock", "keyboard",
                     "mouse_driver"],
    "platform/sim": ["backend", "machine_answers", "picture", "scaling", "display", "key_clock", "keyboard",
                     "mouse_driver",
                     "platform"],  # sim_start resets the front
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


def includes(path):
    """The line number and text of each include of a file between quotes."""
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def front_unit(include):
    """The front's unit that an include names ("platform/clock.h"), or None."""
    folder, name = os.path.split(include)
    if folder != FRONT or not name.endswith(".h"):
        return None
    return name[:-2]


def check_front(src, problems):
    """The units of the front in their order, and what the backends see of it."""
    place = {}
    for number, unit in enumerate(FRONT_UNITS):
        if unit in place:
            problems.append(f"front table: {unit} is placed twice")
        place.setdefault(unit, number)
    for folder, seen in BACKEND_SEES.items():
        if folder not in LAYERS:
            problems.append(f"front table: {folder} is not a folder of the layers")
        for unit in seen:
            if unit not in place:
                problems.append(f"front table: {folder} sees {unit}, which is not a unit of the front")

    directory = os.path.join(src, FRONT)
    names = sorted(f for f in os.listdir(directory) if f.endswith((".cpp", ".h")))
    present = {os.path.splitext(f)[0] for f in names}
    for unit in FRONT_UNITS:
        if unit not in present:
            problems.append(f"front table: {unit} has no file in src/{FRONT}/")
    for name in names:
        unit = os.path.splitext(name)[0]
        if unit not in place:
            problems.append(f"src/{FRONT}/{name}: a unit that tools/check_layers.py does not place in the front's order")
            continue
        for number, include in includes(os.path.join(directory, name)):
            below = front_unit(include)
            if below is None or below == unit:
                continue
            if below not in place:
                problems.append(f"src/{FRONT}/{name}:{number}: includes \"{include}\", of no unit of the front")
            elif place[below] > place[unit]:
                problems.append(f"src/{FRONT}/{name}:{number}: includes \"{include}\": {below} is above {unit} "
                                f"in the front's order")

    for folder, seen in BACKEND_SEES.items():
        directory = os.path.join(src, folder)
        if not os.path.isdir(directory):
            continue
        for name in sorted(f for f in os.listdir(directory) if f.endswith((".cpp", ".h"))):
            for number, include in includes(os.path.join(directory, name)):
                unit = front_unit(include)
                if unit is not None and unit not in seen:
                    problems.append(f"src/{folder}/{name}:{number}: includes \"{include}\": a backend sees only "
                                    f"{', '.join(seen)} of the front")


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
            for number, include in includes(os.path.join(directory, name)):
                included = os.path.dirname(include)
                if included == "" or included == folder:
                    continue
                if included not in LAYERS:
                    problems.append(f"src/{folder}/{name}:{number}: includes \"{include}\", "
                                    f"of no folder of src/")
                elif included not in LAYERS[folder]:
                    problems.append(f"src/{folder}/{name}:{number}: includes \"{include}\": "
                                    f"{folder}/ may include only {', '.join(LAYERS[folder]) or 'nothing'}")

    check_front(src, problems)

    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"layers: {len(LAYERS)} folders, every include one way; "
          f"the front: {len(FRONT_UNITS)} units in order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
