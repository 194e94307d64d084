#!/bin/bash
# kvtimport on a user's dictionary of many entries, against sort on the same
# file in the same run: the time and the peak memory (maximum resident set
# size, from /usr/bin/time -v) of an import of a tab-separated list and of a
# one-line (bullet) file, each with the figures of `LC_ALL=C sort` on it,
# and of the word table alone (kvt building KVT.TBL of the new dictionary,
# which the import does last).
#
# Usage: bench/user_list_bench.sh [KVTIMPORT [ENTRIES [RUNS]]]
#   KVTIMPORT  the importer (default build/bin/kvtimport); kvt beside it
#   ENTRIES    how many entries each generated file holds (default 2000000)
#   RUNS       how many times each file is measured (default 3)
# The files hold distinct words of 4 to 11 letters, each with a UTF-8
# rendering; the bullet file gives every word a part-of-speech mark, a
# bracketed note and further senses. Each run measures sort and kvtimport
# back to back; the ratios (kvtimport / sort) of the wall-clock time and of
# the peak memory, as median and range over the runs, are the figures to
# compare. Both programs use several threads on a large file; their
# processor time (user and system, all threads) is printed beside.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
importer=$(realpath "${1:-$here/build/bin/kvtimport}")
entries=${2:-2000000}
runs=${3:-3}
converter=$(dirname "$importer")/kvt
work=$(mktemp -d /tmp/kvt_list_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
[ -x "$importer" ] || { echo "no importer at $importer: build it first"; exit 1; }
[ -x "$converter" ] || { echo "no kvt at $converter: build it first"; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)"; exit 1; }

# Word number i in base 26, at least four letters: distinct for every i.
LC_ALL=C awk -v n="$entries" -v dir="$work" '
  function word(i,   w) { w = ""; do { w = sprintf("%c", 97 + i % 26) w; i = int(i / 26) } while (i > 0); while (length(w) < 4) w = "a" w; return w }
  BEGIN {
    for (i = 0; i < n; i++) {
      w = word(i * 7919 % n)
      printf "%s\t本を読む%d\n", w, i > dir "/list.tsv"
      printf "■%s {名-1} : 〔一冊の〕本%d、書物; 帳簿 ◆note\n", w, i > dir "/list.txt"
    }
  }'

# measure NAME COMMAND...: prints "NAME SECONDS KILOBYTES USER SYSTEM".
measure() {
  local name=$1
  shift
  /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$@" >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
  echo "$name $(cat "$work/time")"
}

# spread COLUMN FILE [FORMAT]: the median and the range of a column of
# FILE's lines, each figure printed with FORMAT (default %.2f).
spread() {
  local column=$1 file=$2 f=${3:-%.2f}
  cut -d' ' -f"$column" "$work/$file" | sort -g | awk -v f="$f" '
    { v[NR] = $1 } END { printf f " (" f "-" f ")", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

echo "hello" >"$work/word.txt"
for file in list.tsv list.txt; do
  : >"$work/figures"
  for ((run = 1; run <= runs; run++)); do
    rm -rf "$work/kvt" && mkdir "$work/kvt"
    peer=$(measure sort env LC_ALL=C sort -o "$work/sorted" "$work/$file")
    ours=$(measure kvtimport env KVT="$work/kvt/" "$importer" --list "$work/$file")
    [ "$run" -gt 1 ] || grep '^your lists' "$work/out"
    rm "$work/kvt/KVT.TBL"
    table=$(measure table env KVT="$work/kvt/" "$converter" -o "$work/word.jap" "$work/word.txt")
    # seconds and MB of each, the ratios of time and of memory, then the
    # processor seconds of kvtimport and of sort
    echo "$peer $ours $table" | awk '{ printf "%s %s %s %s %s %s %s %s %s %s\n",
      $7, $8 / 1024, $2, $3 / 1024, $12, $13 / 1024, $7 / $2, $8 / $3, $9 + $10, $4 + $5 }' \
      >>"$work/figures"
  done
  echo "$file ($(du -m "$work/$file" | cut -f1) MB, $runs runs; median (min-max)):"
  echo "  kvtimport $(spread 1 figures) s, $(spread 2 figures %d) MB;" \
    "sort $(spread 3 figures) s, $(spread 4 figures %d) MB"
  echo "  of which the word table alone: $(spread 5 figures) s, $(spread 6 figures %d) MB"
  echo "  ratio time $(spread 7 figures), memory $(spread 8 figures)"
  echo "  processor time: kvtimport $(spread 9 figures) s, sort $(spread 10 figures) s"
done
