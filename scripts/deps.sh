#!/usr/bin/env bash
# Installs the Debian packages that a task needs: as root with apt-get; as
# anyone else it names what is missing and fails.
#   scripts/deps.sh build   packages to build the programs
#   scripts/deps.sh test    ...and to run every test
#   scripts/deps.sh data    ...and the free dictionary data that kvtimport reads
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libgtest-dev libncurses-dev zlib1g-dev libxxhash-dev libuchardet-dev)
test=("${build[@]}" tmux python3 clang-format parallel rsync slurm-wlm munge chromium chromium-driver python3-selenium
  fonts-ipafont-gothic time dpkg-dev file man-db groff-base
  clang-14 libclang-rt-14-dev clang-tidy-14 lld-14 locales e2fsprogs
  dict-freedict-eng-jpn dict-freedict-jpn-eng edict wordnet-base wamerican festlex-poslex)
data=("${build[@]}" dict-freedict-eng-jpn dict-freedict-jpn-eng edict wordnet-base wamerican festlex-poslex)

case "${1:-build}" in
  build) wanted=("${build[@]}") ;;
  test) wanted=("${test[@]}") ;;
  data) wanted=("${data[@]}") ;;
  *) echo "usage: $0 build|test|data" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
