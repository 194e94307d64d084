#!/usr/bin/env python3
"""Known words benchmark: the processor time of a conversion that takes known words out of the
glossing (a list of 20,000 known words and --level=5000 of a rank file of 20,000 words) against
the same conversion without them (--known=none), in turns in the same run, as a ratio per format
(the aim: at most 1.10). replace is the graded text against the plain replacement, both on one
thread (-j 1), where processor time shows what the known words cost.

    bench/known_bench.py --kvt build/bin/kvt [--kvtidx build/bin/kvtidx]
                         [--megabytes 20] [--entries 20000] [--runs 5]

The text and the dictionary are those of convert_bench.py, made in a temporary folder; the known
list holds every fourth dictionary word, some of them inflected, and words the text lacks.
"""
import os
import random
import shutil
import tempfile

from convert_bench import bench_arguments, make_dictionary, make_words, programs, show, write_text
from format_bench import timed

TARGET = 1.10
FORMATS = ("bracket", "interlinear", "html", "tsv", "replace")


def write_lists(folder, words, rng):
    """KVT.RNK (20,000 words, the dictionary's first) and a known list of 20,000 words."""
    others = [w for w in make_words(40000, rng) if w not in set(words)]
    ranked = (words + others)[:20000]
    with open(os.path.join(folder, "KVT.RNK"), "w") as f:
        f.write("# commonest first\n" + "\n".join(ranked) + "\n")
    known = [w + "s" if i % 3 == 0 else w for i, w in enumerate(words[::4])]
    known += others[len(known):20000]
    path = os.path.join(folder, "mine.knw")
    with open(path, "w") as f:
        f.write("# my words\n" + "\n".join(known[:20000]) + "\n")
    return path


def main():
    a = bench_arguments(megabytes=20, runs=5).parse_args()
    kvt, kvtidx = programs(a)
    work = tempfile.mkdtemp(prefix="kvt-known-bench-")
    try:
        rng = random.Random(1)
        words = make_words(a.entries, rng)
        env = make_dictionary(work, words, rng, kvtidx)
        known = write_lists(work, words, rng)
        text = os.path.join(work, "text.txt")
        write_text(text, words, a.megabytes, rng)
        out = os.path.join(work, "out")
        print(f"text: {os.path.getsize(text) / 1e6:.1f} MB, {a.entries} entries, "
              f"ratio of processor time, median of {a.runs} pairs")
        for f in FORMATS:
            base = [f"--format={f}", "-j", "1", "-o", out, text]
            measured = ([kvt, f"--known={known}", "--level=5000", *base], work, env)
            peer = ([kvt, "--known=none", *base], work, env)
            show(f"{f}: 20,000 known words + --level=5000 / none",
                 cpu_ratios(a.runs, measured, peer), TARGET)
    finally:
        shutil.rmtree(work)


def cpu_ratios(runs, measured, peer):
    """The ratios of the processor seconds of measured and peer, run in turns after one untimed
    run each (a file just written is slower to read the first time)."""
    timed(*measured)
    timed(*peer)
    ratios = []
    for _ in range(runs):
        m, p = timed(*measured)[1], timed(*peer)[1]
        ratios.append(m / p)
    return ratios


if __name__ == "__main__":
    main()
