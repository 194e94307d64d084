#!/usr/bin/env bash
# Builds everything, makes the project's default dictionary in dict/ (the
# bundled sample dictionary, merged with the free English-Japanese data that
# kvtimport reads), converts the bundled sample text with it and shows the
# result in the terminal's encoding.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh data
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build

export KVT="$PWD/dict/"
mkdir -p "$KVT"
# The sample dictionary stands for the user's own entries, which win over
# imported ones; an existing dictionary is kept and merged into.
[ -e "${KVT}KVT.DIC" ] || cp examples/KVT.DIC "${KVT}KVT.DIC"
build/bin/kvtimport

mkdir -p build/demo
(cd build/demo && ../bin/kvt ../../examples/sample.txt)

echo
echo "== examples/sample.txt converted: build/demo/sample.jap =="
if [ "$(locale charmap 2>/dev/null)" = "UTF-8" ]; then
  iconv -f CP932 -t UTF-8 build/demo/sample.jap | tr -d '\r'
else
  tr -d '\r' <build/demo/sample.jap
fi
