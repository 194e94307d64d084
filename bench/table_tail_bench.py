#!/usr/bin/env python3
"""The first kvt after a registration: a 10 KB text converted with a dictionary of --entries
entries in which one word was just changed as the viewer changes it (its entry retired with '#'
over its first byte, the new entry appended behind the text), against the same text with the
same dictionary unchanged, the two run in turns. Before every timed run of the changed
dictionary its word table is put back as kvtidx wrote it before the change, so that each run is
the first after the registration (a kvt that builds the table afresh writes it).
    bench/table_tail_bench.py --kvt build/bin/kvt [--kvtidx build/bin/kvtidx]
                              [--entries 2000000] [--runs 5]
Prints the median ratio (lowest and highest in brackets) and the median seconds of each side.
"""
import os
import random
import shutil
import statistics
import subprocess
import tempfile
import time

from convert_bench import bench_arguments, make_dictionary, make_words, programs, timed, write_text


def register(folder, word, japanese):
    """Changes word's entry as the viewer does: '#' over its line's first byte, the new line
    appended behind the text."""
    path = os.path.join(folder, "KVT.DIC")
    with open(path, "r+b") as f:
        raw = f.read()
        at = raw.index(b"\n" + word.encode() + b":") + 1
        f.seek(at)
        f.write(b"#")
        f.seek(0, os.SEEK_END)
        f.write(word.encode() + b":" + japanese + b"\r\n")


def main():
    p = bench_arguments(megabytes=0, runs=5)
    p.set_defaults(entries=2000000)
    a = p.parse_args()
    kvt, kvtidx = programs(a)
    work = tempfile.mkdtemp(prefix="kvt-tail-bench-")
    try:
        rng = random.Random(1)
        words = make_words(a.entries, rng)
        clean = make_dictionary(os.path.join(work, "clean"), words, rng, kvtidx)
        # The same dictionary in a folder of its own, indexed there, with its table.
        changed_folder = os.path.join(work, "changed")
        os.makedirs(changed_folder)
        shutil.copy(os.path.join(work, "clean", "KVT.DIC"), changed_folder)
        changed = dict(clean, KVT=changed_folder + "/")
        time.sleep(0.2)  # else kvt compares the table with the dictionary's bytes at its start
        subprocess.run([kvtidx], env=changed, check=True, stdout=subprocess.DEVNULL)
        table = os.path.join(changed_folder, "KVT.TBL")
        saved = os.path.join(work, "KVT.TBL.before")
        shutil.copy(table, saved)
        register(changed_folder, words[len(words) // 2], b"\x82\xa0")
        whole = os.path.join(work, "whole.txt")
        write_text(whole, words[:20000], 1, rng)
        text = os.path.join(work, "10k.txt")
        with open(whole, "rb") as f, open(text, "wb") as g:
            g.write(f.read(10000))
        out = os.path.join(work, "out.jap")
        args = [kvt, "-j", "1", "-o", out, text]

        def first_after_registration():
            shutil.copy(saved, table)
            return timed(args, work, changed, out)

        first_after_registration()
        timed(args, work, clean, out)
        pairs = []
        for _ in range(a.runs):
            pairs.append((first_after_registration(), timed(args, work, clean, out)))
        ratios = [m / p for m, p in pairs]
        print(f"10 KB text, {a.entries:,} entries, first kvt after a registration / unchanged "
              f"{statistics.median(ratios):6.2f}  ({min(ratios):.2f}-{max(ratios):.2f})  "
              f"{statistics.median(m for m, _ in pairs):.3f} s / "
              f"{statistics.median(p for _, p in pairs):.3f} s")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
