#!/bin/bash
# kvtexport on a long look-up log, against iconv converting the same log from
# Shift-JIS to UTF-8 in the same run: the time and the peak memory (maximum
# resident set size, from /usr/bin/time -v) of each.
#
# Usage: bench/export_bench.sh [KVTEXPORT [LINES [RUNS]]]
#   KVTEXPORT  the exporter (default build/bin/kvtexport)
#   LINES      how many lines the generated log holds (default 1000000)
#   RUNS       how many times each is measured (default 3)
# The log's lines look up LINES/10 distinct words, each with a Japanese
# rendering, a place and a sentence of about 60 bytes; one line in 20 is a
# missing look-up, registered on the next line with a rendering of its own. Each run measures iconv and
# kvtexport back to back; the ratios (kvtexport / iconv), as median and range
# over the runs, are the figures to compare.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
exporter=$(realpath "${1:-$here/build/bin/kvtexport}")
lines=${2:-1000000}
runs=${3:-3}
work=$(mktemp -d /tmp/kvt_export_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
[ -x "$exporter" ] || { echo "no exporter at $exporter: build it first"; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)"; exit 1; }

LC_ALL=C awk -v n="$lines" '
  function word(i,   w) { w = ""; do { w = sprintf("%c", 97 + i % 26) w; i = int(i / 26) } while (i > 0); while (length(w) < 4) w = "a" w; return w }
  BEGIN {
    words = int(n / 10) + 1
    for (i = 0; i < n; i++) {
      k = i * 7919 % words
      w = word(k)
      place = sprintf("\tstory%d.txt\t%d\tThe %s stood \"there\" & <waited> for the morning train.", i % 7, i + 1, w)
      if (i % 20 == 0) {
        printf "2026-12-20 13:05:%02d missing %s%s\r\n", i % 60, w, place
        printf "2026-12-20 13:05:%02d registered %s : 登録%d%s\r\n", i % 60, w, i, place
        i++
      } else {
        printf "2026-12-20 13:05:%02d found %s : 本を読む%d%s\r\n", i % 60, w, k, place
      }
    }
  }' | iconv -f UTF-8 -t CP932 >"$work/KVT.LOG"

# measure NAME COMMAND...: prints "NAME SECONDS KILOBYTES".
measure() {
  local name=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >"$work/out" 2>"$work/err" || { cat "$work/err"; exit 1; }
  echo "$name $(cat "$work/time")"
}

: >"$work/figures"
for ((run = 1; run <= runs; run++)); do
  peer=$(measure iconv iconv -f CP932 -t UTF-8 "$work/KVT.LOG")
  mine=$(KVT="$work/" measure kvtexport "$exporter" --output="$work/cards.txt")
  echo "$peer" "$mine" >>"$work/figures"
done
cards=$(($(wc -l <"$work/cards.txt") - 4))
echo "log: $lines lines, $(stat -c %s "$work/KVT.LOG") bytes; $cards cards"
awk '{ t = $5 / $2; m = $6 / $3; print t, m, $2, $5, $3, $6 }' "$work/figures" | sort -g >"$work/ratios"
awk '
  { t[NR] = $1; s[NR] = $0 }
  END {
    mid = int((NR + 1) / 2); split(s[mid], m, " ")
    printf "time   kvtexport / iconv: %.2f (%.2f-%.2f) [median run: %.2f s / %.2f s]\n", t[mid], t[1], t[NR], m[4], m[3]
    printf "memory kvtexport / iconv: %.1f [median run: %d KB / %d KB]\n", m[2], m[6], m[5]
  }' "$work/ratios"
