#!/usr/bin/env python3
"""Many small texts in one kvt call, against cp of the same files, the two run in turns in one
session (medians of the ratios of the pairs, the lowest and highest in brackets):

- `kvt -o out/ FILES...` at the default -j (all cores) / `cp FILES... out/`;
- `kvt -j 1 -o out/ FILES...` / `cp`;
- the default -j / -j 1 (never above 1).

Every run writes into an empty folder (the last run's is removed before it, untimed). The outputs
of the default -j are compared with those of -j 1 byte for byte.

    bench/small_texts_bench.py --kvt build/bin/kvt [--kvtidx build/bin/kvtidx] [--texts 10000]
                               [--kilobytes 10] [--entries 20000] [--runs 5]

Everything is generated in a temporary folder: English-like texts (pieces of one text of the
dictionary's words) and the dictionary, indexed by kvtidx.
"""
import filecmp
import os
import random
import shutil
import tempfile

from convert_bench import bench_arguments, make_dictionary, make_words, paired, programs, show, write_text


def main():
    p = bench_arguments(megabytes=0, runs=5)
    p.add_argument("--texts", type=int, default=10000)
    p.add_argument("--kilobytes", type=int, default=10)
    a = p.parse_args()
    kvt, kvtidx = programs(a)
    work = tempfile.mkdtemp(prefix="kvt-small-bench-")
    try:
        rng = random.Random(1)
        words = make_words(a.entries, rng)
        env = make_dictionary(os.path.join(work, "dict"), words, rng, kvtidx)
        whole = os.path.join(work, "whole.txt")
        write_text(whole, words, max(1, a.texts * a.kilobytes // 1000), rng)
        texts = os.path.join(work, "texts")
        os.makedirs(texts)
        size = a.kilobytes * 1000
        names = []
        with open(whole, "rb") as f:
            data = f.read()
        for i in range(a.texts):
            # Each text ends at a line end, as a text does.
            at = (i * size) % max(1, len(data) - 2 * size)
            end = data.index(b"\n", at + size) + 1
            name = f"t{i:05d}.txt"
            with open(os.path.join(texts, name), "wb") as g:
                g.write(data[at:end])
            names.append(name)
        out, out1, copy = (os.path.join(work, n) for n in ("out", "out1", "copy"))
        default = ([kvt, "-o", out + "/", *names], texts, env, out + "/")
        single = ([kvt, "-j", "1", "-o", out1 + "/", *names], texts, env, out1 + "/")
        cp = (["cp", *names, copy + "/"], texts, env, copy + "/")
        print(f"{a.texts:,} texts of {a.kilobytes} KB; dictionary of {len(words):,} entries; "
              f"{len(os.sched_getaffinity(0))} cores; ratio medians of {a.runs} pairs "
              "(lowest-highest)")
        show("kvt (default -j) / cp", paired(a.runs, default, cp), 2)
        show("kvt -j 1 / cp", paired(a.runs, single, cp))
        show("kvt (default -j) / kvt -j 1", paired(a.runs, default, single), 1)
        same = all(filecmp.cmp(os.path.join(out, n), os.path.join(out1, n), shallow=False)
                   for n in sorted(os.listdir(out1)))
        same = same and sorted(os.listdir(out)) == sorted(os.listdir(out1))
        print(f"default -j outputs identical to -j 1: {'yes' if same else 'NO'}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
