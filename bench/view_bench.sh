#!/bin/bash
# kvtview on a large text, against wc -l on the same file in the same run:
# the time until the first page is on the terminal (its lines are counted
# behind it), until the last page is (End pressed as soon as the first page
# is shown: End waits for the count), and the processor time of the viewer's
# main thread per key for Down, PgDn, Tab (the next unknown word) and a
# search (n), also as a fraction of the time wc -l takes for the whole file;
# Down, PgDn and Up once more with the gloss line on (r), beside the same
# keys without it, and r itself (the gloss line on and off again).
#
# Usage: bench/view_bench.sh [KVTVIEW [TEXT]]
#   KVTVIEW  the viewer (default build/bin/kvtview)
#   TEXT     the text to open (default: a generated English text of
#            $KVT_BENCH_MB megabytes, 1000 unless set, made in /tmp and
#            removed at the end)
# The generated text holds the rare word "zyzzyva" once every 20,000 lines;
# the dictionary knows every other word, so Tab and the search for "zyzzyva"
# go 20,000 lines at a time. Times are the best of three runs; the ratios
# are the figures to compare (targets: the first page at most 0.5 of wc -l,
# Down and PgDn at most 0.2 ms of processor time per key, at most 0.5 ms with
# the gloss line on).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
viewer=$(realpath "${1:-$here/build/bin/kvtview}")
work=$(mktemp -d /tmp/kvt_view_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

[ -x "$viewer" ] || { echo "no viewer at $viewer: build it first"; exit 1; }

# The text and the dictionary: every word of the text but the rare one.
if [ -n "${2:-}" ]; then
  text=$(realpath "$2")
  python3 "$here/bench/view_text.py" "$work/KVT.DIC"
else
  text="$work/text.txt"
  python3 "$here/bench/view_text.py" "$work/KVT.DIC" "$text" "${KVT_BENCH_MB:-1000}"
fi
indexer="$(dirname "$viewer")/kvtidx"
[ -x "$indexer" ] || { echo "no kvtidx beside the viewer: build it first"; exit 1; }
KVT="$work/" "$indexer" > /dev/null

lines=$(LC_ALL=C wc -l < "$text")
cat "$text" > /dev/null  # all runs read from the page cache

python3 - "$viewer" "$text" "$lines" "$work" <<'PY'
import fcntl, os, pty, re, select, struct, subprocess, sys, termios, time

viewer, text, lines, work = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
ticks = os.sysconf("SC_CLK_TCK")


def best(f, runs=3):
    return min(f() for _ in range(runs))


def wc():
    t = time.monotonic()
    subprocess.run(["wc", "-l", text], env={"LC_ALL": "C"}, stdout=subprocess.DEVNULL, check=True)
    return time.monotonic() - t


class Viewer:
    """The viewer on a pseudo-terminal of 80 x 25."""

    def __init__(self):
        self.start = time.monotonic()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm", KVT=work + "/", KVTLOG="off")
            os.execve(viewer, [viewer, text], env)
        self.seen = b""

    def wait_for(self, pattern, limit=300):
        """Reads until the output holds pattern (bytes or a compiled regex)."""
        found = (lambda s: pattern.search(s)) if hasattr(pattern, "search") else (lambda s: pattern in s)
        while not found(self.seen):
            if time.monotonic() - self.start > limit:
                sys.exit("the viewer did not show %r" % (pattern,))
            r, _, _ = select.select([self.fd], [], [], 1.0)
            if r:
                self.seen = self.seen[-65536:] + os.read(self.fd, 65536)
        return time.monotonic() - self.start

    def drain(self, quiet=0.3):
        """Reads until the viewer has written nothing for a while."""
        while True:
            r, _, _ = select.select([self.fd], [], [], quiet)
            if not r:
                return
            self.seen = self.seen[-65536:] + os.read(self.fd, 65536)

    def wait_census(self, limit=300):
        """Waits until the thread that counts the text's words has ended."""
        while True:
            with open("/proc/%d/status" % self.pid) as f:
                if "Threads:\t1\n" in f.read():
                    return
            if time.monotonic() - self.start > limit:
                sys.exit("the census did not end")
            time.sleep(0.05)

    def send(self, keys):
        os.write(self.fd, keys)

    def cpu(self):
        """Processor time of the main thread, the one that answers keys: in
        nanoseconds from schedstat where the kernel keeps it, else in clock
        ticks (10 ms, too coarse for a few hundred keys of 0.1 ms)."""
        task = "/proc/%d/task/%d/" % (self.pid, self.pid)
        if os.path.exists(task + "schedstat"):
            with open(task + "schedstat") as f:
                return int(f.read().split()[0]) / 1e9
        with open(task + "stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / ticks

    def close(self):
        self.send(b"\x1bOP")
        os.waitpid(self.pid, 0)
        os.close(self.fd)


# The first page: the title row's counter, then the bottom row's last
# label ("色"), which the same refresh writes last.
sgr = rb"(?:\x1b\[[0-9;]*m)*"
first_page = re.compile(rb" line " + sgr + rb" *1" + sgr + rb" / .*\xe8\x89\xb2", re.S)


def first():
    v = Viewer()
    d = v.wait_for(first_page)
    v.close()
    return d


def last():
    # The last page is on screen when the title row shows the last line's
    # number under the cursor.
    v = Viewer()
    v.wait_for(first_page)
    v.seen = b""
    v.send(b"\x1b[F")
    d = v.wait_for(re.compile((r"(?<![0-9])%d(?![0-9])" % lines).encode()))
    v.close()
    return d




def per_key(setup, key, n):
    """Processor time of the main thread per key: n presses after setup,
    each sent when the viewer has answered the one before."""
    v = Viewer()
    v.wait_for(first_page)
    for k in setup:
        v.send(k)
        v.drain()
    v.wait_census()
    before = v.cpu()
    for _ in range(n):
        v.send(key)
        select.select([v.fd], [], [], 1.0)
        v.drain(0.005)
    spent = v.cpu() - before
    v.close()
    return spent / n


def census():
    # The census begins with the first key that needs it (u or Tab).
    v = Viewer()
    v.wait_for(first_page)
    asked = time.monotonic()
    v.send(b"u")
    v.wait_census()
    d = time.monotonic() - asked
    v.close()
    return d


wc_time = best(wc)
first_time = best(first)
last_time = best(last)
print("text:                %s (%d bytes, %d lines)" % (text, os.path.getsize(text), lines))
print("wc -l:               %.4f s" % wc_time)
print("kvtview first page:  %.4f s  ratio %.2f" % (first_time, first_time / wc_time))
print("kvtview last page:   %.4f s  ratio %.2f (End pressed as soon as the first page is shown: waits for the count)" % (last_time, last_time / wc_time))
print("word census:         %.2f s from u on, in the background, for the unknown-word count and Tab" % census())
# u marks unknown words and reads the dictionary once; the census of the
# text's words, which u starts, runs in a thread of its own, is waited for
# and not counted.
for name, setup, key, n in [
    ("Down", [b"u"], b"\x1b[B", 300),
    ("PgDn", [b"u"], b"\x1b[6~", 300),
    ("Tab", [b"u"], b"\t", 100),
    ("search n (zyzzyva)", [b"u", b"/zyzzyva\r"], b"n", 100),
    ("Up (from line 5000)", [b"u", b"5000g"], b"\x1b[A", 300),
    ("Down, gloss line", [b"u", b"r"], b"\x1b[B", 300),
    ("PgDn, gloss line", [b"u", b"r"], b"\x1b[6~", 300),
    ("Up, gloss line", [b"u", b"r", b"5000g"], b"\x1b[A", 300),
    ("r", [b"u", b"r", b"r"], b"r", 100),
]:
    spent = per_key(setup, key, n)
    print("processor time per key, %-19s %.3f ms  (%.3f of wc -l)" % (name + ":", 1000 * spent, spent / wc_time))
PY
