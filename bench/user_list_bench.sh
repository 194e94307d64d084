#!/bin/bash
# kvtimport on a user's dictionary of many entries, against sort on the same
# file in the same run: the time and the peak memory (maximum resident set
# size, from /usr/bin/time -v) of an import of a tab-separated list and of a
# one-line (bullet) file, each with the figures of `LC_ALL=C sort` on it.
#
# Usage: bench/user_list_bench.sh [KVTIMPORT [ENTRIES]]
#   KVTIMPORT  the importer (default build/bin/kvtimport)
#   ENTRIES    how many entries each generated file holds (default 2000000)
# The files hold distinct words of 4 to 11 letters, each with a UTF-8
# rendering; the bullet file gives every word a part-of-speech mark, a
# bracketed note and further senses. The ratios are the figures to compare.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
importer=$(realpath "${1:-$here/build/bin/kvtimport}")
entries=${2:-2000000}
work=$(mktemp -d /tmp/kvt_list_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
[ -x "$importer" ] || { echo "no importer at $importer: build it first"; exit 1; }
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

# measure NAME COMMAND...: prints "NAME SECONDS KILOBYTES".
measure() {
  local name=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
  echo "$name $(cat "$work/time")"
}

for file in list.tsv list.txt; do
  rm -rf "$work/kvt" && mkdir "$work/kvt"
  peer=$(measure sort env LC_ALL=C sort -o "$work/sorted" "$work/$file")
  ours=$(measure kvtimport env KVT="$work/kvt/" "$importer" --list "$work/$file")
  grep '^your lists' "$work/out"
  echo "$peer $ours" | awk -v f="$file" -v mb="$(du -m "$work/$file" | cut -f1)" \
    '{ printf "%s (%d MB): kvtimport %.2f s, %d MB; sort %.2f s, %d MB; ratio time %.2f, memory %.2f\n",
         f, mb, $5, $6 / 1024, $2, $3 / 1024, $5 / $2, $6 / $3 }'
done
