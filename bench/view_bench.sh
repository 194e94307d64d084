#!/bin/bash
# Time until kvtview shows the first page of a large text, against wc -l on
# the same file, in one run on one machine (best of three runs each).
#
# Usage: bench/view_bench.sh [KVTVIEW [TEXT]]
#   KVTVIEW  the viewer (default build/bin/kvtview)
#   TEXT     the text to open (default: a generated 100 MB English text)
# Prints both times and their ratio (the target is at most 3).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
viewer=$(realpath "${1:-$here/build/bin/kvtview}")
work=$(mktemp -d /tmp/kvt_view_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

[ -x "$viewer" ] || { echo "no viewer at $viewer: build it first"; exit 1; }

if [ -n "${2:-}" ]; then
  text=$(realpath "$2")
else
  text="$work/text.txt"
  python3 - "$text" <<'PY'
import random, sys
random.seed(7)
words = ("the of and to in is was that for it with as his on be at by had not are but from or have an they which "
         "one you were all we her she there would their will when who him been has more if no out do so can what up "
         "said about other into than its time only could new them man some these then two first may any like now my "
         "such make over our even most me state after also made many did must before back see through way where get "
         "much go well your know should down work year because come people just say each those take day good how long "
         "tab\tstop world dictionary viewer screen").split(" ")
target = 100 * 1000 * 1000
with open(sys.argv[1], "w") as f:
    size = 0
    lines = []
    while size < target:
        line = " ".join(random.choice(words) for _ in range(random.randint(3, 14))).capitalize() + ".\n"
        lines.append(line)
        size += len(line)
        if len(lines) == 10000:
            f.write("".join(lines))
            lines = []
    f.write("".join(lines))
PY
fi

lines=$(LC_ALL=C wc -l < "$text")
cat "$text" > /dev/null  # both runs read from the page cache

wc_time=$(python3 - "$text" <<'PY'
import subprocess, sys, time
best = None
for _ in range(3):
    t = time.monotonic()
    subprocess.run(["wc", "-l", sys.argv[1]], env={"LC_ALL": "C"}, stdout=subprocess.DEVNULL, check=True)
    d = time.monotonic() - t
    best = d if best is None or d < best else best
print("%.4f" % best)
PY
)

view_time=$(python3 - "$viewer" "$text" "$lines" <<'PY'
# The viewer runs on a pseudo-terminal of 80 x 25; the time runs from its
# start until the first page, with the line count on the title row, has
# been written to the terminal.
import fcntl, os, pty, select, struct, sys, termios, time
viewer, text, lines = sys.argv[1:]
counter = (" / %4d" % int(lines)).encode()
best = None
for _ in range(3):
    t = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execve(viewer, [viewer, text], dict(os.environ, LANG="C.UTF-8", TERM="xterm"))
    seen = b""
    while counter not in seen:
        if time.monotonic() - t > 120:
            sys.exit("the first page did not appear")
        r, _, _ = select.select([fd], [], [], 1.0)
        if r:
            seen = seen[-64:] + os.read(fd, 65536)
    d = time.monotonic() - t
    best = d if best is None or d < best else best
    os.write(fd, b"\x1bOP")
    os.waitpid(pid, 0)
    os.close(fd)
print("%.4f" % best)
PY
)

size=$(stat -c %s "$text")
echo "text:                 $text ($size bytes, $lines lines)"
echo "wc -l:                ${wc_time} s"
echo "kvtview first page:   ${view_time} s (start to first page on a pseudo-terminal)"
python3 -c "print('ratio:                %.2f (target: at most 3)' % ($view_time / $wc_time))"
