#!/usr/bin/env python3
"""Output formats benchmark: the time of `kvt --format=X` for every format against the default
replacement on the same text, as a ratio (the aim: every format within 1.5 times the default),
each on one thread; then bracket, interlinear and tsv on all cores (-j N), their wall-clock time
against one thread's, their output checked against one thread's.
The ratio is of processor time (user and system), which other work on the machine disturbs far
less than the wall-clock time shown beside it. The formats look their words up one by one
(--words), as the replacement does: the cost of reading words in context is context_bench.py's.

    bench/format_bench.py --kvt build/bin/kvt [--kvtidx build/bin/kvtidx]
                          [--megabytes 50] [--entries 20000] [--runs 3] [--utf8]

It generates the English-like text and the dictionary of convert_bench.py in a temporary folder;
--utf8 makes the text UTF-8 (a ’ in some words), which the converter then reads and writes as UTF-8.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

from convert_bench import bench_arguments, make_words, programs, write_dictionary, write_text

FORMATS = ("bracket", "interlinear", "html", "tsv")
THREADED = ("bracket", "interlinear", "tsv")  # html's page needs the whole text's figures first
LIMIT = 1.5


def timed(args, cwd, env):
    """Wall-clock and processor seconds of one run."""
    start = time.perf_counter()
    p = subprocess.Popen(args, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise subprocess.CalledProcessError(p.returncode, args)
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime


def make_utf8(path):
    """Puts a right single quotation mark in place of every 50th blank, in place."""
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(b" ")
    out = bytearray()
    for i, part in enumerate(parts):
        if i:
            out += "\u2019".encode() if i % 50 == 0 else b" "
        out += part
    with open(path, "wb") as f:
        f.write(out)


def main():
    p = bench_arguments(megabytes=50, runs=3)
    p.add_argument("--utf8", action="store_true")
    a = p.parse_args()
    kvt, kvtidx = programs(a)
    helped = subprocess.run([kvt, "--help"], capture_output=True, text=True, errors="replace")
    if "--format" not in helped.stdout + helped.stderr:
        sys.exit(f"{kvt} has no --format option")
    work = tempfile.mkdtemp(prefix="kvt-format-bench-")
    try:
        rng = random.Random(1)
        words = make_words(a.entries, rng)
        dic = os.path.join(work, "KVT.DIC")
        write_dictionary(dic, words, rng)
        text = os.path.join(work, "text.txt")
        write_text(text, words, a.megabytes, rng)
        if a.utf8:
            make_utf8(text)
        env = dict(os.environ, KVT=work + "/", LC_ALL="C")
        subprocess.run([kvtidx], env=env, check=True, stdout=subprocess.DEVNULL)
        # The default and the formats take turns, so that all see the same state of the machine.
        # Each on one thread; the formats but html also on all cores (-j N, the default),
        # whose output must be the one thread's.
        runs = {f: [] for f in ("replace",) + FORMATS + tuple(f + " -jN" for f in THREADED)}
        outputs = {}
        for _ in range(a.runs):
            for f in runs:
                name, _, cores = f.partition(" ")
                option = ["-j", "1"] if not cores else []
                if name != "replace":
                    option += [f"--format={name}", "--words"]
                out = os.path.join(work, f"out.{f.replace(' ', '')}")
                runs[f].append(timed([kvt, *option, "-o", out, text], work, env))
                outputs[f] = os.path.getsize(out)
                if cores:
                    with open(out, "rb") as x, open(os.path.join(work, f"out.{name}"), "rb") as y:
                        if x.read() != y.read():
                            sys.exit(f"{name}: the output on all cores differs from one thread's")
            for f in runs:
                os.remove(os.path.join(work, f"out.{f.replace(' ', '')}"))
        base = min(cpu for _, cpu in runs["replace"])
        print(f"text: {os.path.getsize(text) / 1e6:.1f} MB ({'UTF-8' if a.utf8 else 'ASCII'}), "
              f"dictionary: {os.path.getsize(dic) / 1e3:.0f} KB, best of {a.runs} runs")
        print(f"{'format':<16} {'wall s':>7} {'cpu s':>7} {'output MB':>10} {'ratio':>6}")
        worst = 0.0
        for f, times in runs.items():
            wall = min(w for w, _ in times)
            cpu = min(c for _, c in times)
            if f.endswith("-jN"):
                # On all cores the figure is the wall-clock time against one thread's.
                one = min(w for w, _ in runs[f.split()[0]])
                print(f"{f:<16} {wall:7.3f} {cpu:7.3f} {outputs[f] / 1e6:10.1f} "
                      f"{wall / one:6.2f} of -j 1's wall-clock time")
                continue
            worst = max(worst, cpu / base)
            print(f"{f:<16} {wall:7.3f} {cpu:7.3f} {outputs[f] / 1e6:10.1f} {cpu / base:6.2f}")
        print(f"every format within {LIMIT}x of the default: {'yes' if worst <= LIMIT else 'NO'}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
