#!/usr/bin/env python3
"""Phrase benchmark: the time of a gloss format that joins phrases against the default replacement
on the same text, one thread each, as a ratio of processor time (the aim: within 2 times the
replacement), with the same format word by word (--words) and the replacement with --phrases
beside it.

    bench/phrase_bench.py --kvt build/bin/kvt [--kvtidx build/bin/kvtidx]
                          [--megabytes 50] [--entries 20000] [--phrases 5000] [--runs 3]
                          [--dictionary DIR --text FILE]

It generates the English-like text and the dictionary of convert_bench.py in a temporary folder,
and adds phrase entries of two to four of the text's commonest words, so that phrases start at
most words of the text and many are found; it prints how many of the text's words a phrase took.
--dictionary (a folder with an imported KVT.DIC and its index) and --text measure a real
dictionary on a real text instead.
"""
import os
import random
import shutil
import subprocess
import tempfile

from convert_bench import bench_arguments, make_words, programs, write_dictionary, write_text
from format_bench import timed

LIMIT = 2.0
# What runs, each against the replacement on one thread.
RUNS = {
    "replace -j 1": ["-j", "1"],
    "bracket, phrases": ["--format=bracket"],
    "bracket --words": ["--format=bracket", "--words"],
    "replace --phrases": ["--phrases"],
}


def add_phrases(path, words, count, rng):
    """Files count phrases of the commonest words under their letters' headers."""
    common = words[:200]  # write_text draws the first words most often
    phrases = set()
    while len(phrases) < count:
        phrases.add(" ".join(rng.choice(common) for _ in range(rng.choice((2, 2, 3, 4)))))
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    out = []
    for line in lines:
        out.append(line)
        if len(line) == 2 and line.endswith(b"="):
            letter = chr(line[0]).lower()
            out += [p.encode() + b":\x8b\xe5" for p in sorted(phrases) if p[0] == letter]
    with open(path, "wb") as f:
        f.write(b"\r\n".join(out))


def main():
    p = bench_arguments(megabytes=50, runs=3)
    p.add_argument("--phrases", type=int, default=5000)
    p.add_argument("--dictionary")
    p.add_argument("--text")
    a = p.parse_args()
    kvt, kvtidx = programs(a)
    work = tempfile.mkdtemp(prefix="kvt-phrase-bench-")
    try:
        text = os.path.join(work, "text.txt")
        if a.dictionary:
            for name in ("KVT.DIC", "KVT.IDX"):
                shutil.copy(os.path.join(a.dictionary, name), work)
            shutil.copy(a.text, text)
        else:
            rng = random.Random(1)
            words = make_words(a.entries, rng)
            dic = os.path.join(work, "KVT.DIC")
            write_dictionary(dic, words, rng)
            add_phrases(dic, words, a.phrases, rng)
            write_text(text, words, a.megabytes, rng)
        env = dict(os.environ, KVT=work + "/", LC_ALL="C")
        subprocess.run([kvtidx], env=env, check=True, stdout=subprocess.DEVNULL)
        rows = subprocess.run([kvt, "--format=tsv", "-o", "-", text], env=env, check=True,
                              capture_output=True).stdout.split(b"\n")[1:]
        joined = [r.split(b"\t")[2] for r in rows if r.count(b"\t") == 3]
        phrases = sum(1 for w in joined if b" " in w)
        taken = sum(w.count(b" ") + 1 for w in joined if b" " in w)
        # Every run takes turns with the others, so that all see the same state of the machine.
        runs = {name: [] for name in RUNS}
        for _ in range(a.runs):
            for name, options in RUNS.items():
                out = os.path.join(work, "out")
                runs[name].append(timed([kvt, *options, "-o", out, text], work, env))
                os.remove(out)
        base = min(cpu for _, cpu in runs["replace -j 1"])
        words_in_text = sum(w.count(b" ") + 1 for w in joined)
        print(f"text: {os.path.getsize(text) / 1e6:.1f} MB, {words_in_text} words; "
              f"{'the dictionary' if a.dictionary else a.phrases}'s phrase entries; {phrases} phrases glossed, taking "
              f"{100 * taken / max(words_in_text, 1):.0f}% of the words; best of {a.runs} runs")
        print(f"{'run':<20} {'wall s':>7} {'cpu s':>7} {'ratio':>6}")
        for name, times in runs.items():
            cpu = min(c for _, c in times)
            print(f"{name:<20} {min(w for w, _ in times):7.3f} {cpu:7.3f} {cpu / base:6.2f}")
        joined_cpu = min(c for _, c in runs["bracket, phrases"])
        ratio = joined_cpu / base
        print(f"bracket with phrases within {LIMIT}x of the replacement: "
              f"{'yes' if ratio <= LIMIT else 'NO'}; "
              f"{joined_cpu / min(c for _, c in runs['bracket --words']):.2f}x bracket word by word")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
