#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the project's sources, in
# parallel, with the compile commands of BUILD_DIR (a configured build; CMake
# writes its compile_commands.json). Reports only the project's own files and
# headers, and exits non-zero on any finding.
# The sources are those of the programs and their libraries (common/,
# converter/, indexer/, view/, importer/). The test binaries' sources (their
# targets end in _test) and tests/ are left out: the compilers' warnings as
# errors check them, and clang-tidy over them would take half as long again.
# The headers of the code's folders are checked through the sources that
# include them.
# In a unity build (the default) clang-tidy reads the batches CMake writes, so
# that the standard headers, whose declarations every check visits as well,
# are read once per batch rather than once per source: less than half the
# processor time.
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
sources=$(python3 "$root/scripts/tidy_sources.py" "$db" "$root")
printf '%s\n' "$sources" |
  xargs -P "$jobs" -n 1 "$tidy" -p "$build" --quiet \
    --header-filter="^$root/(common|converter|indexer|view|importer|exporter|tagger|tests|bench|fuzz)/"
