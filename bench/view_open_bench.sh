#!/bin/bash
# What opening a large text costs the viewer, in tmux: processor time until
# the first page is shown and in the seconds after it while no key is
# pressed, then after u (which marks the unknown words and so needs the
# census of the text's words) until that census has ended; and the peak
# resident memory of the whole session as GNU time -v gives it, against the
# text's size. A second viewer (PEER, an older build say) is measured the
# same way in the same run, the two in turns.
#
# Usage: bench/view_open_bench.sh [KVTVIEW [PEER]]
#   KVTVIEW  the viewer (default build/bin/kvtview)
#   PEER     a viewer to compare with (default: none)
# The text: $KVT_BENCH_MB megabytes (1000 unless set) of English-like lines
# (bench/view_text.py), made in /tmp and removed at the end; $KVT_BENCH_IDLE seconds (5) of idle
# time after the first page; $KVT_BENCH_RUNS runs (3) of each viewer.
# Needs tmux and GNU time (Debian packages tmux, time).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
viewers=("$(realpath "${1:-$here/build/bin/kvtview}")")
[ -n "${2:-}" ] && viewers+=("$(realpath "$2")")
work=$(mktemp -d /tmp/kvt_view_open.XXXXXX)
session=kvt-view-open-$$
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT
for v in "${viewers[@]}"; do [ -x "$v" ] || { echo "no viewer at $v"; exit 1; }; done
indexer="$(dirname "${viewers[0]}")/kvtidx"

python3 "$here/bench/view_text.py" "$work/KVT.DIC" "$work/text.txt" "${KVT_BENCH_MB:-1000}"
KVT="$work/" "$indexer" > /dev/null
text_bytes=$(stat -c %s "$work/text.txt")
cat "$work/text.txt" > /dev/null  # every run reads from the page cache

viewer_pid() {  # the viewer in the tmux pane: a descendant of the pane's process whose name begins with kvtview
  local pid
  pid=$(tmux list-panes -t "$session" -F '#{pane_pid}' 2>/dev/null) || return 0
  while [ -n "$pid" ] && [[ "$(cat "/proc/$pid/comm" 2>/dev/null)" != kvtview* ]]; do
    pid=$(cut -d' ' -f1 "/proc/$pid/task/$pid/children" 2>/dev/null || true)
  done
  echo "$pid"
}
cpu_of() {  # processor seconds of process $1, all its threads
  awk -v t="$(getconf CLK_TCK)" '{ print ($14 + $15) / t }' "/proc/$1/stat"
}
threads_of() { awk '/^Threads:/ { print $2 }' "/proc/$1/status"; }

one_run() {  # viewer: prints first-page cpu, idle cpu, census cpu, peak KB
  local viewer=$1 out="$work/time.txt" pid="" cpu0 cpu1 cpu2
  rm -f "$out"
  tmux new-session -d -s "$session" -x 80 -y 25 \
    "env LANG=C.UTF-8 LC_ALL=C.UTF-8 KVT=$work/ KVTLOG=off /usr/bin/time -v -o $out $viewer $work/text.txt"
  for _ in $(seq 600); do
    pid=$(viewer_pid)
    [ -n "$pid" ] && tmux capture-pane -p -t "$session" | grep -q ' line ' && break
    sleep 0.01
  done
  cpu0=$(cpu_of "$pid")
  sleep "${KVT_BENCH_IDLE:-5}"
  cpu1=$(cpu_of "$pid")
  tmux send-keys -t "$session" u
  sleep 0.2
  for _ in $(seq 3000); do [ "$(threads_of "$pid")" = 1 ] && break; sleep 0.05; done
  cpu2=$(cpu_of "$pid")
  tmux send-keys -t "$session" F1
  for _ in $(seq 500); do [ -s "$out" ] && break; sleep 0.02; done
  tmux kill-session -t "$session" 2>/dev/null || true
  echo "$cpu0 $cpu1 $cpu2 $(awk '/Maximum resident/ { print $NF }' "$out")" |
    awk '{ print $1, $2 - $1, $3 - $2, $4 }'
}

echo "text: $text_bytes bytes; ${KVT_BENCH_IDLE:-5} s idle after the first page; each figure: the runs' lowest-highest"
declare -A results
for _ in $(seq "${KVT_BENCH_RUNS:-3}"); do
  for v in "${viewers[@]}"; do results[$v]+="$(one_run "$v")"$'\n'; done
done
for v in "${viewers[@]}"; do
  echo "$v"
  printf '%s' "${results[$v]}" | awk -v bytes="$text_bytes" '
    { for (i = 1; i <= 4; ++i) { lo[i] = NR == 1 || $i < lo[i] ? $i : lo[i]; hi[i] = NR == 1 || $i > hi[i] ? $i : hi[i] } }
    END {
      printf "  processor s until the first page:      %.2f-%.2f\n", lo[1], hi[1]
      printf "  processor s while idle after it:        %.2f-%.2f\n", lo[2], hi[2]
      printf "  processor s from u to the census end:   %.2f-%.2f\n", lo[3], hi[3]
      printf "  peak resident memory / text size:       %.2f-%.2f (%.0f-%.0f MB)\n", lo[4] * 1024 / bytes, hi[4] * 1024 / bytes, lo[4] / 1024, hi[4] / 1024
    }'
done
