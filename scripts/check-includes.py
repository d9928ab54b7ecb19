#!/usr/bin/env python3
"""Checks that includes run one way between the libraries and between the
sub-folders of edit/.

Headers are found by their own names (every folder holding headers is an
include folder of its library), so an include names no folder; this script
finds the folder of each included header among the tracked files and fails,
naming file, line and header, on every include that crosses to a folder its
row of USES below does not reach. A folder may include what it uses, and what
those use in turn. The library rows follow the CMake link order (LINKS of
each library and program); the rows of edit/'s sub-folders keep them in one
order:

    base <- properties <- panels <- annotation, analysis <- placement <- scene

base/ holds the seams every sub-folder shares (SceneDock, SceneCategories,
EditLog, DrapedOutlineHandler); scene/ holds SceneWidget, which implements
SceneDock and builds everything else. Tests and benchmarks link whole
libraries and are not checked.

Run from anywhere inside the checkout; outside a git checkout it passes.
"""
import collections
import os
import re
import subprocess
import sys

# Folder -> the folders it uses directly (a folder is a library, a library's
# sub-folder that is a library of its own, or a sub-folder of edit/).
USES = {
    "earth": [],
    "platform/system": [],
    "platform/qtpropertybrowser": [],
    "platform/ribbon": [],
    "platform/flightinstruments": [],
    "util": ["earth", "platform/system", "platform/ribbon", "platform/flightinstruments"],
    "ui": ["util"],
    # QuorviaEdit
    "edit/base": ["ui", "platform/qtpropertybrowser"],
    "edit/properties": ["edit/base"],
    "edit/panels": ["edit/properties"],
    "edit/annotation": ["edit/panels"],
    "edit/analysis": ["edit/panels"],
    "edit/placement": ["edit/annotation"],
    "edit/scene": ["edit/analysis", "edit/placement"],
    "plugins": ["earth", "platform/system"],
    "apps/quorvia": ["edit/scene", "platform/ribbon"],
    "apps/flightviewer": ["util"],
    "apps/posecaster": ["util"],
    "apps/updater": ["platform/system"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def folder_of(path):
    """The checked folder a tracked file belongs to, or None."""
    parts = path.split("/")
    if parts[0] in ("edit", "platform", "apps") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    if parts[0] in ("earth", "util", "ui", "plugins") and len(parts) > 1:
        return parts[0]
    return None


def reach(folder):
    """Every folder a folder may include: what it uses, transitively."""
    seen = set()
    todo = list(USES.get(folder, []))
    while todo:
        f = todo.pop()
        if f not in seen:
            seen.add(f)
            todo.extend(USES.get(f, []))
    return seen


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    # Tracked files and new ones not yet added, as they are on disk.
    listed = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            capture_output=True, text=True)
    if listed.returncode != 0:
        return 0
    files = sorted({f for f in listed.stdout.split("\0") if f and os.path.isfile(f)})

    # Header name -> the tracked files it may be; a form's ui_<Form>.h is made
    # from <Form>.ui in the form's folder.
    by_name = collections.defaultdict(list)
    for f in files:
        if folder_of(f) is None:
            continue
        base = os.path.basename(f)
        by_name[base].append(f)
        if base.endswith(".ui"):
            by_name["ui_" + base[:-3] + ".h"].append(f)

    errors = []
    unknown = sorted({folder_of(f) for f in files if folder_of(f) and folder_of(f) not in USES})
    for folder in unknown:
        errors.append("%s/: no row in the table of scripts/check-includes.py" % folder)

    for f in files:
        here = folder_of(f)
        if here is None or here not in USES:
            continue
        if not (re.search(r"\.(h|cpp|c)$", f) or "/include/" in f):
            continue
        allowed = reach(here)
        with open(f, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(1)
                candidates = [c for c in by_name.get(os.path.basename(name), []) if c == name or c.endswith("/" + name)]
                folders = {folder_of(c) for c in candidates}
                if not folders or here in folders:
                    continue
                if len(folders) > 1:
                    errors.append("%s:%d: %s is found in several folders (%s)" %
                                  (f, number, name, ", ".join(sorted(folders))))
                    continue
                there = folders.pop()
                if there not in allowed:
                    errors.append("%s:%d: includes %s of %s/, which %s/ may not include" % (f, number, name, there, here))

    if errors:
        print("Includes against the allowed directions (see scripts/check-includes.py):")
        print("\n".join(errors))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
