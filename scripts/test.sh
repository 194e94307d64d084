#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

run_suite() {  # run_suite BUILD_DIR CMAKE_ARGS...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  ninja -C "$dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== formatting =="
mapfile -t sources < <(find common converter indexer view importer tests bench fuzz \
  -name '*.cc' -o -name '*.h' | sort)
clang-format --dry-run --Werror "${sources[@]}"
echo "== normal build =="
run_suite build -DCMAKE_BUILD_TYPE=Release -DKVT_WERROR=ON
echo "== AddressSanitizer and UndefinedBehaviorSanitizer =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVT_SANITIZE=ON -DKVT_WERROR=ON
echo "== portable byte kernels: their tests and the converter's, without SSE2 =="
# Only the two test binaries are built: the portable forms are all that differs.
cmake -S . -B build-portable -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVT_WERROR=ON \
  -DKVT_PORTABLE=ON >/dev/null
ninja -C build-portable common_test converter_test
build-portable/tests/common_test --gtest_brief=1 \
  --gtest_filter='ByteKernelsTest.*:DosTextTest.*:NewlineCountTest.*'
build-portable/tests/converter_test --gtest_brief=1
echo "== fuzz targets, a few seconds each =="
if command -v clang++-14 >/dev/null; then
  # What a brief run finds is kept (the script names the folder); a clean run leaves nothing.
  fuzz_out=$(mktemp -d "${TMPDIR:-/tmp}/kvt-fuzz.XXXXXX")
  KVT_FUZZ_OUT=$fuzz_out fuzz/run.sh 4 6
  rm -rf "$fuzz_out"
else
  echo "clang++-14 is missing: the fuzz targets are not run"
fi
