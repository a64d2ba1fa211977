#!/usr/bin/env python3
"""The folders' structure drawn from the includes: fails on an include that runs up or sideways.

Usage: folder_layers.py SOURCE_ROOT COMPILE_COMMANDS_JSON

Every source file of the programs and generators belongs to the deepest folder of the table below
that holds it; tests/ and bench/ sit above everything and are not drawn. A folder may include
only the folders below it in the table (the ones it names and theirs, transitively) and itself.
An include is resolved as the compiler does for quoted names: the including file's own folder
first, then the include folders of the compile commands that lie inside the source tree. Prints
the drawn structure, then every arrow that runs against the table and every circle between
folders; status 1 when there is any, or when a file lies in no folder of the table.
"""
import json
import os
import re
import shlex
import sys

# folder,           the folders right below it. One record per line, the program on top.
LAYERS = [
    ("setup/app",       ["setup/sound", "setup/input"]),
    ("setup/sound",     ["setup/settings"]),
    ("setup/input",     ["setup/settings"]),
    ("setup/settings",  ["setup/frame"]),
    ("setup/frame",     ["setup/data", "common/present"]),
    ("setup/data",      []),
    ("game",            ["common/present"]),
    ("common/present",  ["common"]),
    ("common",          []),
    ("assets/vell",     ["assets/common", "game"]),
    ("assets/setup",    ["assets/common"]),
    ("assets/common",   []),
    ("packaging/icons", ["assets/common"]),
    ("packaging/man",   []),
    ("packaging",       []),
]
# Above every folder of the table: they may include anything and nothing includes them.
TOP = ("tests", "bench")
SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def below(folder, table, seen=()):
    """Every folder under folder in the table; raises on a circle of the table itself."""
    found = set()
    for lower in table.get(folder, []):
        if lower in seen or lower == folder:
            raise ValueError("the table has a circle through " + folder)
        found |= {lower} | below(lower, table, seen + (folder,))
    return found


def folder_of(path):
    """The deepest folder of the table holding path, TOP for tests and bench, None for none."""
    if path.split("/")[0] in TOP:
        return "TOP"
    best = None
    for folder, _ in LAYERS:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def include_folders(root, commands):
    """The -I folders inside the source tree, relative to it, in the order first seen."""
    folders = []
    for entry in commands:
        words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        for i, word in enumerate(words):
            path = word[2:] if word.startswith("-I") and len(word) > 2 else None
            if word == "-I" and i + 1 < len(words):
                path = words[i + 1]
            if path is None:
                continue
            rel = os.path.relpath(os.path.realpath(path), root)
            if not rel.startswith("..") and rel not in folders:
                folders.append("" if rel == "." else rel)
    return folders


def sources(root, build):
    """The tree's source files, relative to it. Hidden folders, build trees and debian/ (the
    package's own build leaves its files there) are not the programs' sources; nor is the build
    folder of the compile commands, wherever it lies (a package build makes it inside the tree)."""
    for top, dirs, files in os.walk(root):
        rel_top = os.path.relpath(top, root)
        dirs[:] = sorted(d for d in dirs
                         if (not d.startswith((".", "build")) and d != "debian" or rel_top != ".")
                         and os.path.realpath(os.path.join(top, d)) != build)
        for name in sorted(files):
            if SOURCE.search(name):
                yield os.path.normpath(os.path.join(rel_top, name))


def resolve(root, path, name, roots):
    """The tree's file that '#include "name"' in path reads, or None (a system or generated one)."""
    own = os.path.normpath(os.path.join(os.path.dirname(path), name))
    if os.path.isfile(os.path.join(root, own)):
        return own
    for folder in roots:
        candidate = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def circles(edges):
    """Each circle of the folder graph once, as a list of folders."""
    found, state = [], {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                found.append(trail[trail.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node, [node])
    return found


def check(root, commands, build=None):
    """The drawn structure's lines and the faults' lines."""
    table = dict(LAYERS)
    faults = []
    try:
        allowed = {folder: below(folder, table) for folder in table}
    except ValueError as error:
        return [], [str(error)]
    roots = include_folders(root, commands)
    edges, arrows = {}, {}
    for path in sources(root, build):
        here = folder_of(path)
        if here is None:
            faults.append(path + ": in no folder of the table in " + __file__)
            continue
        if here == "TOP":
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            target = resolve(root, path, name, roots)
            there = folder_of(target) if target else None
            if there is None or there == here:
                continue
            edges.setdefault(here, set()).add(there)
            arrows.setdefault((here, there), []).append(path + " includes " + target)
            if there not in allowed[here]:
                faults.append("arrow back up or sideways: %s includes %s (%s uses only %s)" % (
                    path, target, here, ", ".join(sorted(allowed[here])) or "itself"))
    for circle in circles(edges):
        faults.append("circle: " + " -> ".join(circle) + " (" +
                      "; ".join(arrows[(a, b)][0] for a, b in zip(circle, circle[1:])) + ")")
    drawn = ["%s -> %s" % (folder, ", ".join(sorted(edges.get(folder, ()))) or "-")
             for folder, _ in LAYERS]
    return drawn, faults


def main(argv):
    if len(argv) != 3:
        print("usage: folder_layers.py SOURCE_ROOT COMPILE_COMMANDS_JSON", file=sys.stderr)
        return 2
    root = os.path.realpath(argv[1])
    with open(argv[2], encoding="utf-8") as f:
        commands = json.load(f)
    drawn, faults = check(root, commands, os.path.dirname(os.path.realpath(argv[2])))
    print("\n".join(drawn))
    for fault in faults:
        print("folder_layers: " + fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
