#!/usr/bin/env python3
"""Reading in context: the processor time of a conversion whose words are read in their sentence
(the part-of-speech tagger and the sense chooser) against the designed replacement of the same
text, both on one thread, as ratios of runs made in turns in one session (the aim: within 2 times
the replacement):

- replace --context, bracket and tsv (in context, their default), and bracket --words (the
  plain look-up, the writer's own cost) on a text of --megabytes of English prose and
  technical text (the licenses of /usr/share/common-licenses and the texts of bench/quality,
  repeated);
- start: the same conversions of the text's first 10 KB (medians of processor time), against
  replace, and bracket once more without the compiled model KVT.POS (the model's text files
  read instead).

    bench/context_bench.py --kvt build/bin/kvt [--kvtimport build/bin/kvtimport]
                           [--megabytes 10] [--runs 5]

The dictionary is imported by kvtimport from the Debian data into a temporary folder (its sense
lines included), so the packages of scripts/deps.sh data and festlex-poslex must be installed.
"""
import argparse
import glob
import os
import shutil
import statistics
import subprocess
import tempfile
import time

from format_bench import timed

HERE = os.path.dirname(os.path.abspath(__file__))
RUNS = {
    "replace": ["-j", "1"],
    "replace --context": ["--context", "-j", "1"],
    "bracket --words": ["--format=bracket", "--words"],
    "bracket": ["--format=bracket"],
    "tsv": ["--format=tsv"],
}
LIMIT = 2.0


def write_text(path, megabytes):
    sources = sorted(glob.glob("/usr/share/common-licenses/*")) + sorted(
        glob.glob(os.path.join(HERE, "quality", "texts", "*.txt")))
    pieces = []
    for s in sources:
        if os.path.isfile(s):
            with open(s, "rb") as f:
                pieces.append(f.read())
    whole = b"".join(pieces)
    with open(path, "wb") as f:
        written = 0
        while written < megabytes * 1_000_000:
            f.write(whole)
            written += len(whole)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--kvt", required=True)
    p.add_argument("--kvtimport")
    p.add_argument("--megabytes", type=int, default=10)
    p.add_argument("--runs", type=int, default=5)
    a = p.parse_args()
    kvt = os.path.abspath(a.kvt)
    kvtimport = os.path.abspath(a.kvtimport or os.path.join(os.path.dirname(kvt), "kvtimport"))
    work = tempfile.mkdtemp(prefix="kvt-context-bench-")
    try:
        env = dict(os.environ, KVT=work + "/", LC_ALL="C")
        subprocess.run([kvtimport], env=env, check=True, stdout=subprocess.DEVNULL)
        text = os.path.join(work, "text.txt")
        write_text(text, a.megabytes)
        small = os.path.join(work, "small.txt")
        with open(text, "rb") as f, open(small, "wb") as g:
            g.write(f.read(10_000))
        times = {name: [] for name in RUNS}
        starts = {name: [] for name in RUNS}
        for _ in range(a.runs):
            for name, options in RUNS.items():
                out = os.path.join(work, "out")
                times[name].append(timed([kvt, *options, "-o", out, text], work, env))
                os.remove(out)
                for _ in range(5):
                    starts[name].append(timed([kvt, *options, "-o", out, small], work, env)[1])
                    os.remove(out)
        base = min(cpu for _, cpu in times["replace"])
        start_base = statistics.median(starts["replace"])
        print(f"text: {os.path.getsize(text) / 1e6:.1f} MB of English, best of {a.runs} runs; "
              f"start: 10 KB, processor time, median of {5 * a.runs}")
        print(f"{'conversion':<19} {'wall s':>7} {'cpu s':>7} {'ratio':>6} {'start ms':>9} {'ratio':>6}")
        worst = 0.0
        for name in RUNS:
            wall = min(w for w, _ in times[name])
            cpu = min(c for _, c in times[name])
            start = statistics.median(starts[name])
            if name != "bracket --words":
                worst = max(worst, cpu / base)
            print(f"{name:<19} {wall:7.3f} {cpu:7.3f} {cpu / base:6.2f} {1000 * start:9.1f} "
                  f"{start / start_base:6.2f}")
        model = os.path.join(work, "KVT.POS")
        os.rename(model, model + ".off")
        out = os.path.join(work, "out")
        parsed = []
        for _ in range(5 * a.runs):
            parsed.append(timed([kvt, "--format=bracket", "-o", out, small], work, env)[1])
            os.remove(out)
        os.rename(model + ".off", model)
        start = statistics.median(parsed)
        print(f"{'bracket, no KVT.POS':<19} {'':>7} {'':>7} {'':>6} {1000 * start:9.1f} "
              f"{start / start_base:6.2f}")
        print(f"every conversion in context within {LIMIT}x of replace: "
              f"{'yes' if worst <= LIMIT else 'NO'}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
