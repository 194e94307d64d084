#!/usr/bin/env bash
# Builds every fuzz target with clang and runs each for SECONDS, JOBS targets
# at once (6 unless given). What a run finds (crash, leak, timeout and
# out-of-memory inputs) and the corpus it grows are kept in a scratch folder
# (KVT_FUZZ_OUT, or a new one under $TMPDIR), never in the repository; the
# seeds in fuzz/corpus/ are only read. Prints per target the executions, the
# coverage (cov and ft of libFuzzer's final line) and the findings, and exits
# non-zero when any target found something.
# The build is build-fuzz/ unless KVT_FUZZ_BUILD names another folder;
# scripts/test.sh builds and tests in the same one, so that it serves both.
#   fuzz/run.sh SECONDS [JOBS]
#   KVT_FUZZ_BUILD=/tmp/b fuzz/run.sh SECONDS [JOBS]
#   KVT_FUZZ_TARGETS="keys_fuzz screen_fuzz" fuzz/run.sh SECONDS [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:?usage: fuzz/run.sh SECONDS [JOBS]}
jobs=${2:-6}
build=${KVT_FUZZ_BUILD:-$root/build-fuzz}

if ! command -v clang++-14 >/dev/null; then
  echo "fuzz/run.sh: clang++-14 is missing (install clang-14 and libclang-rt-14-dev)" >&2
  exit 2
fi
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKVT_FUZZ=ON -DKVT_WERROR=ON >/dev/null
ninja -C "$build" -j "$jobs" fuzz_targets >/dev/null

out=${KVT_FUZZ_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/kvt-fuzz.XXXXXX")}
mkdir -p "$out"
mapfile -t targets < <(cd fuzz/corpus && ls)
# KVT_FUZZ_TARGETS="a_fuzz b_fuzz" runs just those.
if [ -n "${KVT_FUZZ_TARGETS:-}" ]; then read -ra targets <<<"$KVT_FUZZ_TARGETS"; fi

run_one() {  # run_one TARGET: one target's run, its log in $out/TARGET/log
  local t=$1 dir=$out/$1
  mkdir -p "$dir/corpus" "$dir/found"
  cp -n "$root/fuzz/corpus/$t"/* "$dir/corpus/"
  # The sanitizers' reports name the invariant or the fault; the run ends at
  # the first one, whose input libFuzzer writes into found/.
  # The targets that write files (and sync them) run many times faster on a
  # file system in memory.
  # The processor time it took goes to cpu: on a loaded machine it is less
  # than the wall-clock time the run was given.
  TMPDIR=$target_tmp /usr/bin/time -f '%U %S' -o "$dir/cpu" "$build/fuzz/$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/found/" "$dir/corpus" >"$dir/log" 2>&1 || true
}
target_tmp=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then target_tmp=/dev/shm; fi
export -f run_one
export out root build seconds target_tmp
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

status=0
printf '%-24s %12s %8s %8s %8s %s\n' target executions cov ft cpu_s findings
for t in "${targets[@]}"; do
  dir=$out/$t
  execs=$(LC_ALL=C sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  last=$(grep -aE '^#[0-9]+' "$dir/log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  findings=$(find "$dir/found" -type f | wc -l)
  cpu=$(awk '/^[0-9.]+ [0-9.]+$/ { printf "%.0f", $1 + $2 }' "$dir/cpu" 2>/dev/null || true)
  # A target that ended without its final figures failed to run at all.
  if [ -z "$execs" ] && [ "$findings" -eq 0 ]; then findings=1; fi
  printf '%-24s %12s %8s %8s %8s %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${cpu:-?}" "$findings"
  if [ "$findings" -gt 0 ]; then
    status=1
    grep -a -m1 -E 'invariant broken|ERROR: |runtime error' "$dir/log" | sed 's/^/    /' || true
    find "$dir/found" -type f | sed 's/^/    kept: /'
  fi
done
echo "logs, corpora and findings: $out"
exit $status
