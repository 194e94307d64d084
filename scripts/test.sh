#!/usr/bin/env bash
# Builds everything and runs every test. After the formatting check the legs
# run at the same time, each into its own log, printed whole when all are done:
#   normal      gcc Release build (build/): every test
#   sanitizers  clang build (build-fuzz/) under AddressSanitizer and
#               UndefinedBehaviorSanitizer, with libFuzzer's coverage: every
#               test, and beside them each fuzz target for a few seconds
#   portable    the byte kernels' portable twins (build-portable/): the tests
#               of the kernels and of the converter
#   tidy        clang-tidy over the project's sources, not the tests' (scripts/tidy.sh), at a
#               lower priority than the builds: it fills the cores they leave
# Exits non-zero when any leg failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh test
jobs=$(nproc)

echo "== formatting =="
mapfile -t sources < <(find common converter indexer view importer exporter tagger tests bench fuzz \
  -name '*.cc' -o -name '*.h' | sort)
clang-format --dry-run --Werror "${sources[@]}"

# The normal and portable legs compile at a lower priority than the sanitizer
# leg, whose build and tests take longest; their tests run at the normal one.
normal_leg() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVT_WERROR=ON >/dev/null
  nice -n 5 ninja -C build
  ctest --test-dir build --output-on-failure -j "$jobs"
}

# The build fuzz/run.sh uses: the same objects serve the tests and the targets.
# The targets run for a fixed time each, beside the tests, at a lower
# priority: they take the processors the tests leave.
sanitizer_leg() {
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKVT_FUZZ=ON -DKVT_WERROR=ON >/dev/null
  ninja -C build-fuzz
  fuzz_run >"$logs/fuzz" 2>&1 &
  local fuzz_pid=$! status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-fuzz --output-on-failure -j "$jobs" || status=1
  wait "$fuzz_pid" || status=1
  echo "== fuzz targets, a few seconds each =="
  cat "$logs/fuzz"
  return $status
}

fuzz_run() {
  # What a brief run finds is kept (the script names the folder); a clean run leaves nothing.
  local fuzz_out
  fuzz_out=$(mktemp -d "${TMPDIR:-/tmp}/kvt-fuzz.XXXXXX")
  KVT_FUZZ_BUILD=$root/build-fuzz KVT_FUZZ_OUT=$fuzz_out nice -n 5 fuzz/run.sh 3 6
  rm -rf "$fuzz_out"
}

# Only the two test binaries are built: the portable forms are all that differs.
portable_leg() {
  cmake -S . -B build-portable -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVT_WERROR=ON \
    -DKVT_PORTABLE=ON >/dev/null
  nice -n 5 ninja -C build-portable kernels_test converter_test
  build-portable/tests/kernels_test --gtest_brief=1
  build-portable/tests/converter_test --gtest_brief=1
}

# Its own configured folder (clang's flags, nothing built), so it need not wait
# for a build.
tidy_leg() {
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-tidy -G Ninja >/dev/null
  nice -n 10 scripts/tidy.sh build-tidy
}

logs=$(mktemp -d "${TMPDIR:-/tmp}/kvt-test.XXXXXX")
legs=(normal sanitizers portable tidy)
declare -A pids
# leg_summary NAME: the leg's wall-clock time and the processor time (user +
# system) of everything it ran, from bash's `times`, which counts the children
# of the shell it runs in (so not in a pipe or $(...)).
leg_summary() {
  times >"$logs/$1.times"
  awk -v leg="$1" -v wall="$SECONDS" 'NR == 2 {
    split($1, u, /[ms]/); split($2, s, /[ms]/)
    printf "-- %s: %d s, %.0f processor-s\n", leg, wall, u[1] * 60 + u[2] + s[1] * 60 + s[2] }' \
    "$logs/$1.times"
}
start_leg() {  # start_leg NAME FUNCTION: FUNCTION in the background, its output in $logs/NAME
  (
    set -e
    SECONDS=0
    "$2"
    leg_summary "$1"
  ) >"$logs/$1" 2>&1 &
  pids[$1]=$!
}
start_leg normal normal_leg
start_leg sanitizers sanitizer_leg
start_leg portable portable_leg
start_leg tidy tidy_leg

failed=()
for leg in "${legs[@]}"; do
  wait "${pids[$leg]}" || failed+=("$leg")
done
for leg in "${legs[@]}"; do
  echo "== $leg =="
  cat "$logs/$leg"
done
leg_summary all
rm -rf "$logs"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
