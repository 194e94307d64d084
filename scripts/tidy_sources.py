#!/usr/bin/env python3
"""The sources scripts/tidy.sh checks, one a line: the files of a compilation
database (argument 1) that lie in the code's folders under ROOT (argument 2),
but not those of the test binaries (targets whose names end in _test)."""
import json
import re
import sys

FOLDERS = ("common", "converter", "indexer", "view", "importer", "exporter", "tagger")


def of_code(entry, root):
    if not entry["file"].startswith(tuple(f"{root}/{folder}/" for folder in FOLDERS)):
        return False
    target = re.search(r" -o \S*CMakeFiles/([^/ ]+)\.dir/", entry["command"])
    return not (target and target.group(1).endswith("_test"))


def main():
    db, root = sys.argv[1], sys.argv[2].rstrip("/")
    with open(db) as f:
        entries = json.load(f)
    if any("/Unity/unity_" in e["file"] for e in entries):
        sys.exit(f"scripts/tidy.sh: {db} is that of a unity build: configure it with -DKVT_UNITY=OFF")
    print("\n".join(sorted({e["file"] for e in entries if of_code(e, root)})))


if __name__ == "__main__":
    main()
