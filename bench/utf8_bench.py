#!/usr/bin/env python3
"""UTF-8 against ASCII: `kvt` on a UTF-8 text against `kvt` on the ASCII text of the same words,
the two run in turns in one session (medians of the ratios of the pairs, the lowest and highest
in brackets), on one thread and on all cores. The UTF-8 text is the ASCII one with a right single
quotation mark (’, three bytes) in place of every 50th blank, as bench/format_bench.py --utf8
makes it: it is read and written as UTF-8, the ASCII text as Shift-JIS.

    bench/utf8_bench.py --kvt build/bin/kvt [--kvtidx build/bin/kvtidx] [--megabytes 100]
                        [--entries 20000] [--runs 5]

Each run writes a new output (the last run's is removed before it, untimed).
"""
import os
import random
import shutil
import tempfile

from convert_bench import bench_arguments, make_dictionary, make_words, paired, programs, show, write_text
from format_bench import make_utf8


def main():
    p = bench_arguments(megabytes=100, runs=5)
    a = p.parse_args()
    kvt, kvtidx = programs(a)
    work = tempfile.mkdtemp(prefix="kvt-utf8-bench-")
    try:
        rng = random.Random(1)
        words = make_words(a.entries, rng)
        env = make_dictionary(os.path.join(work, "dict"), words, rng, kvtidx)
        ascii_text, utf8_text = (os.path.join(work, n) for n in ("ascii.txt", "utf8.txt"))
        write_text(ascii_text, words, a.megabytes, rng)
        shutil.copyfile(ascii_text, utf8_text)
        make_utf8(utf8_text)
        out = os.path.join(work, "out.jap")
        print(f"texts: {os.path.getsize(ascii_text) / 1e6:.1f} MB ASCII, "
              f"{os.path.getsize(utf8_text) / 1e6:.1f} MB UTF-8; dictionary of {len(words):,} "
              f"entries; ratio medians of {a.runs} pairs (lowest-highest)")
        for jobs in ("1", str(len(os.sched_getaffinity(0)))):
            run = [kvt, "-j", jobs, "-o", out]
            show(f"kvt -j {jobs}, UTF-8 text / ASCII text",
                 paired(a.runs, (run + [utf8_text], work, env, out), (run + [ascii_text], work, env, out)),
                 1.2 if jobs == "1" else None)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
