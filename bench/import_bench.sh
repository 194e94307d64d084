#!/bin/sh
# Times kvtimport on the installed Debian sources and measures how many word
# tokens of an English text the resulting dictionary finds, with and without
# the generated forms.
#
# usage: bench/import_bench.sh [BUILD_DIR [TEXT]]
#   BUILD_DIR  the build folder holding bin/kvtimport (default: build)
#   TEXT       an English text (default: examples/sample.txt)
# Needs the Debian packages dict-freedict-eng-jpn and wordnet-base; reads
# dict-freedict-jpn-eng, edict and wamerican too when installed (scripts/deps.sh data).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
text=${2:-$here/examples/sample.txt}
importer=$build/bin/kvtimport
[ -x "$importer" ] || { echo "no $importer: build it first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/forms" "$work/words"

# A word token is a maximal run of ASCII letters and digits that starts with
# a letter; it is looked up lower-cased among the English parts.
coverage() {
  LC_ALL=C awk '
    FNR == NR { sub(/\r$/, ""); c = index($0, ":"); if (c > 1 && substr($0, 1, 1) != "#") have[substr($0, 1, c - 1)] = 1; next }
    {
      line = $0
      while (match(line, /[A-Za-z0-9]+/)) {
        t = substr(line, RSTART, RLENGTH); line = substr(line, RSTART + RLENGTH)
        if (t !~ /^[A-Za-z]/) continue
        n++; if (tolower(t) in have) f++
      }
    }
    END { printf "%d of %d word tokens found (%.1f%%)\n", f, n, n ? 100 * f / n : 0 }
  ' "$1" "$text"
}

start=$(date +%s.%N)
KVT="$work/forms/" "$importer" >"$work/forms.log"
end=$(date +%s.%N)
KVT="$work/words/" "$importer" --no-forms >"$work/words.log"

grep -E '^(words imported|forms generated|entries written)' "$work/forms.log"
awk -v a="$start" -v b="$end" 'BEGIN { printf "import time: %.2f s\n", b - a }'
printf 'with forms:    '; coverage "$work/forms/KVT.DIC"
printf 'without forms: '; coverage "$work/words/KVT.DIC"
