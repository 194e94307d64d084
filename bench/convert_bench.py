#!/usr/bin/env python3
"""Converter benchmark: kvt against `LC_ALL=C wc -w` on the same text, every figure a ratio of
two runs made in turns in one session (medians, with the lowest and highest ratio of a pair):

- one thread (kvt -j 1) on the text, and on the same text with CR LF line ends and with tabs,
  each against wc -w on that text and against kvt on the plain text;
- all cores (kvt -j N, N the machine's cores unless --jobs) on the text, its output compared with
  the one-thread output byte by byte, and its peak memory on the text and on a text twice as large;
- start: a 10 KB text with a dictionary of --big-entries entries against one of --entries;
- dictionary size: the whole text with the large dictionary against the small one (one thread).

Each kvt run writes a new output file (the last run's is removed before it, untimed); two more
lines show kvt replacing the last run's output, which adds the file system's freeing of the old
100 MB file and, on ext4, the write-out that a rename over an existing file starts.

    bench/convert_bench.py --kvt build/bin/kvt [--kvtidx build/bin/kvtidx] [--megabytes 100]
                           [--entries 20000] [--big-entries 2000000] [--runs 5] [--jobs N]
                           [--dictionary FOLDER]

With --dictionary, the runs that take the small dictionary take a copy of FOLDER's KVT.DIC
instead (an imported one, say), indexed anew in the temporary folder; the text stays the
generated one, whose words that dictionary mostly lacks.

Everything is generated in a temporary folder: an English-like text and a dictionary of its
words; the large dictionary holds the same words and random others. kvtidx writes the word table
beside each dictionary, so the runs map it, as runs after the first do.
"""
import argparse
import os
import statistics
import random
import shutil
import subprocess
import tempfile
import time

LETTERS = "abcdefghijklmnopqrstuvwxyz"


def make_words(count, rng):
    words = set()
    while len(words) < count:
        n = rng.choice((2, 3, 4, 4, 5, 5, 6, 6, 7, 8, 9, 10, 12))
        words.add("".join(rng.choice(LETTERS) for _ in range(n)))
    return sorted(words)


def write_dictionary(path, words, rng):
    kana = [bytes([0x82, b]) for b in range(0x9F, 0xF1)]
    by_letter = {c: [] for c in LETTERS}
    for w in words:
        by_letter[w[0]].append(w)
    with open(path, "wb") as f:
        for c in LETTERS:
            f.write(c.upper().encode() + b"=\r\n")
            for w in by_letter[c]:
                f.write(w.encode() + b":" + b"".join(rng.choice(kana) for _ in range(rng.randint(1, 5))) + b"\r\n")


def write_text(path, words, megabytes, rng):
    # Known words drawn with a skewed frequency, some unknown ones, capitals and punctuation.
    weights = [1.0 / (i + 1) for i in range(len(words))]
    vocabulary = rng.choices(words, weights=weights, k=200000)
    unknown = make_words(2000, rng)
    chunk, line = [], []
    for i, w in enumerate(vocabulary):
        if i % 9 == 0:
            w = rng.choice(unknown)
        if i % 11 == 0:
            w = w.capitalize()
        line.append(w + rng.choice(("", "", "", "", ",", ".", ";")))
        if sum(len(x) + 1 for x in line) > 70:
            chunk.append(" ".join(line))
            line = []
    block = ("\n".join(chunk) + "\n").encode()
    target = megabytes * 1000 * 1000
    with open(path, "wb") as f:
        written = 0
        while written < target:
            f.write(block)
            written += len(block)


GNU_TIME = "/usr/bin/time"  # Debian package "time"


def timed(args, cwd, env, fresh=None):
    """Wall-clock seconds of one run; fresh names an output removed before it (untimed), so that
    the run writes a new file rather than replacing the last run's: a file, or a folder (ending
    in "/") made anew and empty."""
    if fresh and fresh.endswith("/"):
        shutil.rmtree(fresh, ignore_errors=True)
        os.makedirs(fresh)
    elif fresh and os.path.exists(fresh):
        os.remove(fresh)
    start = time.perf_counter()
    subprocess.run(args, cwd=cwd, env=env, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    return time.perf_counter() - start


def peak_memory_kb(args, cwd, env):
    """Peak resident memory of one run, as GNU time measures it (a forked child's own
    figure would include its parent's pages), or None without GNU time."""
    if not os.path.exists(GNU_TIME):
        return None
    r = subprocess.run([GNU_TIME, "-f", "%M", *args], cwd=cwd, env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(r.stderr.strip().splitlines()[-1])


def paired(runs, measured, peer):
    """Runs measured and peer in turns; returns the ratios measured / peer of the pairs. Each is
    run once untimed first: a file just written is slower to read the first time, and the first
    run of the pair would pay for it alone."""
    timed(*measured)
    timed(*peer)
    ratios = []
    for _ in range(runs):
        m, p = timed(*measured), timed(*peer)
        ratios.append(m / p)
    return ratios


def show(label, ratios, target=None):
    line = f"{label:<52} {statistics.median(ratios):5.2f}  ({min(ratios):.2f}-{max(ratios):.2f})"
    if target is not None:
        line += f"  target <= {target:g}  {'ok' if statistics.median(ratios) <= target else 'MISSED'}"
    print(line)


def make_dictionary(folder, words, rng, kvtidx):
    """A dictionary of words in folder, indexed (which writes its word table)."""
    os.makedirs(folder, exist_ok=True)
    write_dictionary(os.path.join(folder, "KVT.DIC"), words, rng)
    return indexed(folder, kvtidx)


def indexed(folder, kvtidx):
    """Indexes the dictionary in folder; returns the environment that names it."""
    time.sleep(0.2)  # else kvt compares the table with the dictionary's bytes at its start
    env = dict(os.environ, KVT=folder + "/", LC_ALL="C")
    subprocess.run([kvtidx], env=env, check=True, stdout=subprocess.DEVNULL)
    return env


def copied_dictionary(folder, given, kvtidx):
    """A copy of the dictionary in the folder given, in folder, indexed (which writes its word
    table): the table beside the original records the original's file, not the copy's."""
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(os.path.join(given, "KVT.DIC"), os.path.join(folder, "KVT.DIC"))
    return indexed(folder, kvtidx)


def transformed(path, out, change):
    with open(path, "rb") as f, open(out, "wb") as g:
        for block in iter(lambda: f.read(1 << 20), b""):
            g.write(change(block))


def bench_arguments(megabytes, runs):
    """The options every benchmark takes: the programs, the text's size, the dictionary's
    entries and the runs; a benchmark adds its own."""
    p = argparse.ArgumentParser()
    p.add_argument("--kvt", required=True)
    p.add_argument("--kvtidx")
    p.add_argument("--megabytes", type=int, default=megabytes)
    p.add_argument("--entries", type=int, default=20000)
    p.add_argument("--runs", type=int, default=runs)
    return p


def programs(a):
    """kvt and kvtidx as absolute paths: kvtidx beside kvt unless named."""
    kvt = os.path.abspath(a.kvt)
    return kvt, os.path.abspath(a.kvtidx or os.path.join(os.path.dirname(kvt), "kvtidx"))


def main():
    p = bench_arguments(megabytes=100, runs=5)
    p.add_argument("--big-entries", type=int, default=2000000)
    p.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    p.add_argument("--dictionary", help="a folder whose KVT.DIC replaces the small dictionary")
    a = p.parse_args()
    kvt, kvtidx = programs(a)
    work = tempfile.mkdtemp(prefix="kvt-bench-")
    try:
        rng = random.Random(1)
        words = make_words(a.entries, rng)
        small = make_dictionary(os.path.join(work, "small"), words, rng, kvtidx)
        if a.dictionary:
            small = copied_dictionary(os.path.join(work, "given"), a.dictionary, kvtidx)
        big_words = sorted(set(words) | set(make_words(a.big_entries - len(words), rng)))
        big = make_dictionary(os.path.join(work, "big"), big_words, rng, kvtidx)
        text = os.path.join(work, "text.txt")
        write_text(text, words, a.megabytes, rng)
        crlf, tabbed, double = (os.path.join(work, n) for n in ("crlf.txt", "tabs.txt", "2x.txt"))
        transformed(text, crlf, lambda b: b.replace(b"\n", b"\r\n"))
        transformed(text, tabbed, lambda b: b.replace(b", ", b",\t").replace(b". ", b".\t\t"))
        # The tabbed text with its tabs expanded (stops of 4): the same output, with no tab to expand.
        spaced = os.path.join(work, "spaced.txt")
        with open(tabbed, "rb") as f, open(spaced, "wb") as g:
            g.writelines(line.expandtabs(4) for line in f)
        with open(double, "wb") as g:
            for _ in range(2):
                with open(text, "rb") as f:
                    shutil.copyfileobj(f, g, 1 << 20)
        tiny = os.path.join(work, "10k.txt")
        with open(text, "rb") as f, open(tiny, "wb") as g:
            g.write(f.read(10000))
        out = os.path.join(work, "out.jap")
        one = [kvt, "-j", "1", "-o", out]
        wc = (["wc", "-w", text], work, small)
        kvt1 = (one + [text], work, small, out)

        first = (f"{a.dictionary} ({os.path.getsize(os.path.join(work, 'given', 'KVT.DIC')) / 1e6:.1f} MB)"
                 if a.dictionary else f"{len(words):,} entries "
                 f"({os.path.getsize(os.path.join(work, 'small', 'KVT.DIC')) / 1e6:.1f} MB)")
        print(f"text: {os.path.getsize(text) / 1e6:.1f} MB; dictionaries: {first} and "
              f"{len(big_words):,} ({os.path.getsize(os.path.join(work, 'big', 'KVT.DIC')) / 1e6:.1f} MB); "
              f"{a.jobs} jobs; ratio medians of {a.runs} pairs (lowest-highest)")
        # Each run writes a new output; replacing a 100 MB one costs the file system's freeing of
        # the old file on top, shown on lines of its own.
        show("kvt -j 1 / wc -w", paired(a.runs, kvt1, wc), 0.8)
        show("  the same, each run replacing the last run's output",
             paired(a.runs, (one + [text], work, small), wc), 0.8)
        # CR LF and tabbed texts, against wc -w on the same text (within 10% of the 0.8 above),
        # and against the plain text.
        for name, variant in (("CR LF", crlf), ("tabbed", tabbed)):
            show(f"kvt -j 1 / wc -w, {name} text",
                 paired(a.runs, (one + [variant], work, small, out), (["wc", "-w", variant], work, small)),
                 0.88)
            show(f"  kvt -j 1, {name} text / plain text",
                 paired(a.runs, (one + [variant], work, small, out), kvt1), 1.1)
        show("  its output, from a text without tabs / plain text",
             paired(a.runs, (one + [spaced], work, small, out), kvt1))
        many = [kvt, "-j", str(a.jobs), "-o"]
        show(f"kvt -j {a.jobs} / wc -w", paired(a.runs, (many + [out, text], work, small, out), wc),
             0.15)
        show("  the same, each run replacing the last run's output",
             paired(a.runs, (many + [out, text], work, small), wc), 0.15)
        show("start: 10 KB text, large / small dictionary",
             paired(a.runs * 4, (one + [tiny], work, big, out), (one + [tiny], work, small, out)), 2)
        show("whole text, large / small dictionary (-j 1)",
             paired(a.runs, (one + [text], work, big, out), kvt1), 1.5)

        same = os.path.join(work, "same.jap")
        subprocess.run(one + [text], env=small, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(many + [same, text], env=small, check=True, stdout=subprocess.DEVNULL)
        identical = subprocess.run(["cmp", "-s", out, same]).returncode == 0
        print(f"kvt -j {a.jobs} output identical to kvt -j 1: {'yes' if identical else 'NO'}")
        peaks = [peak_memory_kb(many + [out, t], work, small) for t in (text, double)]
        if peaks[0]:
            print(f"kvt -j {a.jobs} peak memory: {peaks[0] / 1024:.0f} MB on the text, "
                  f"{peaks[1] / 1024:.0f} MB on one twice its size")
        else:
            print("kvt peak memory: (install GNU time)")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
