#!/usr/bin/env python3
"""The sources scripts/tidy.sh checks, one a line: every file of a compilation
database (argument 1) but those of the test binaries (targets whose names end
in _test) and those under ROOT/tests/ (argument 2)."""
import json
import re
import sys


def of_tests(entry, tests):
    target = re.search(r"CMakeFiles/([^/ ]+)\.dir/", entry["command"])
    return entry["file"].startswith(tests) or bool(target and target.group(1).endswith("_test"))


def main():
    db, root = sys.argv[1], sys.argv[2]
    with open(db) as f:
        entries = json.load(f)
    tests = root.rstrip("/") + "/tests/"
    print("\n".join(sorted({e["file"] for e in entries if not of_tests(e, tests)})))


if __name__ == "__main__":
    main()
