#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over every source file of the
# project, in parallel, with the compile commands of BUILD_DIR (a configured
# build; CMake writes its compile_commands.json). Reports only the project's
# own files and headers, and exits non-zero on any finding.
#   scripts/tidy.sh BUILD_DIR [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:?usage: scripts/tidy.sh BUILD_DIR [JOBS]}
jobs=${2:-$(nproc)}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy) || {
  echo "scripts/tidy.sh: clang-tidy is missing (install clang-tidy-14)" >&2
  exit 2
}
db=$build/compile_commands.json
[ -f "$db" ] || { echo "scripts/tidy.sh: $db is missing: configure $build first" >&2; exit 2; }
python3 -c 'import json, sys; print("\n".join(sorted({e["file"] for e in json.load(open(sys.argv[1]))})))' "$db" |
  xargs -P "$jobs" -n 2 "$tidy" -p "$build" --quiet \
    --header-filter="^$root/(common|converter|indexer|view|importer|exporter|tests|bench|fuzz)/"
