#!/usr/bin/env python3
"""Converter benchmark: time of kvt against `LC_ALL=C wc -w` on the same text, and kvt's peak memory.

    bench/convert_bench.py --kvt build/bin/kvt [--kvtidx build/bin/kvtidx]
                           [--text FILE --dictionary KVT.DIC] [--megabytes 100] [--entries 20000]

Without --text/--dictionary it generates an English-like text and a dictionary in a temporary folder.
"""
import argparse
import os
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


def timed(args, cwd, env, stdin_path=None):
    """Wall-clock seconds of one run, its standard input from stdin_path when given."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    try:
        start = time.perf_counter()
        subprocess.run(args, cwd=cwd, env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, stdin=stdin)
        return time.perf_counter() - start
    finally:
        if stdin_path:
            stdin.close()


def peak_memory_kb(args, cwd, env):
    """Peak resident memory of one run, as GNU time measures it (a forked child's own
    figure would include its parent's pages), or None without GNU time."""
    if not os.path.exists(GNU_TIME):
        return None
    r = subprocess.run([GNU_TIME, "-f", "%M", *args], cwd=cwd, env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(r.stderr.strip().splitlines()[-1])


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--kvt", required=True)
    p.add_argument("--kvtidx")
    p.add_argument("--text")
    p.add_argument("--dictionary")
    p.add_argument("--megabytes", type=int, default=100)
    p.add_argument("--entries", type=int, default=20000)
    p.add_argument("--runs", type=int, default=3)
    a = p.parse_args()
    kvt = os.path.abspath(a.kvt)
    kvtidx = os.path.abspath(a.kvtidx or os.path.join(os.path.dirname(kvt), "kvtidx"))
    work = tempfile.mkdtemp(prefix="kvt-bench-")
    try:
        rng = random.Random(1)
        dic = os.path.join(work, "KVT.DIC")
        if a.dictionary:
            shutil.copy(a.dictionary, dic)
            words = None
        else:
            words = make_words(a.entries, rng)
            write_dictionary(dic, words, rng)
        text = a.text and os.path.abspath(a.text)
        if not text:
            text = os.path.join(work, "text.txt")
            write_text(text, words or make_words(a.entries, rng), a.megabytes, rng)
        env = dict(os.environ, KVT=work + "/", LC_ALL="C")
        subprocess.run([kvtidx], env=env, check=True, stdout=subprocess.DEVNULL)
        size = os.path.getsize(text)
        # wc and kvt take turns, so that both see the same state of the machine.
        wc_runs, kvt_runs, filter_runs = [], [], []
        for _ in range(a.runs):
            wc_runs.append(timed(["wc", "-w", text], work, env))
            kvt_runs.append(timed([kvt, text], work, env))
            filter_runs.append(timed([kvt, "-"], work, env, stdin_path=text))
        wc, conv, filt = min(wc_runs), min(kvt_runs), min(filter_runs)
        peak_kb = peak_memory_kb([kvt, text], work, env)
        print(f"text: {size / 1e6:.1f} MB, dictionary: {os.path.getsize(dic) / 1e3:.0f} KB")
        print(f"wc -w: {wc:.3f} s   kvt: {conv:.3f} s   ratio kvt / wc -w: {conv / wc:.2f}")
        print(f"kvt - (the filter, text on standard input): {filt:.3f} s   ratio to the file run: "
              f"{filt / conv:.2f}")
        print("kvt peak memory: " + (f"{peak_kb / 1024:.1f} MB" if peak_kb else "(install GNU time)"))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
