#!/usr/bin/env python3
"""The files scripts/tidy.sh checks, one a line, from a compilation database
(argument 1) of a build under ROOT (argument 2): the translation units of the
code's folders, but not those of the test binaries (targets whose names end in
_test). In a unity build those are the batches CMake writes into the build
folder (`<build>/<folder>/CMakeFiles/<target>.dir/Unity/unity_N_cxx.cxx`),
which include the sources of one folder's target, and the sources compiled on
their own."""
import json
import os
import re
import sys

FOLDERS = ("common", "converter", "indexer", "view", "importer", "exporter", "tagger")


def folder_of(path, build, root):
    """The code folder a translation unit belongs to, or None."""
    for top in (build, root):
        if path.startswith(f"{top}/"):
            return path[len(top) + 1 :].split("/")[0]
    return None


def of_code(entry, build, root):
    if folder_of(entry["file"], build, root) not in FOLDERS:
        return False
    target = re.search(r" -o \S*CMakeFiles/([^/ ]+)\.dir/", entry["command"])
    return not (target and target.group(1).endswith("_test"))


def main():
    db, root = sys.argv[1], sys.argv[2].rstrip("/")
    build = os.path.dirname(os.path.abspath(db))
    with open(db) as f:
        entries = json.load(f)
    print("\n".join(sorted({e["file"] for e in entries if of_code(e, build, root)})))


if __name__ == "__main__":
    main()
