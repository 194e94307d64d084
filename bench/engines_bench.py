#!/usr/bin/env python3
"""kvt driven by existing engines, each beside a peer measured in the same run.

    bench/engines_bench.py --kvt build/bin/kvt [--files 2000] [--megabytes 50] [--jobs N]
                           [--entries 20000] [--runs 3]

Many small texts (2,000 of about 2 KB): one kvt call over all of them is the
peer of GNU parallel with many texts per call (-X), GNU parallel with one text
per call, a shell loop of one call per text and, as root with Debian's
slurm-wlm and munge, a Slurm job array of one task per job slot on a
one-node cluster started for the run. One large text: kvt on the file is the
peer of GNU parallel --pipe and --pipepart with --keep-order, and `LC_ALL=C
wc -w` is shown beside it. Every engine's outputs are checked byte for byte
against the plain run; times are the best of --runs.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

from convert_bench import bench_arguments, make_dictionary, make_words, programs, timed, write_text

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "engines"))
import cluster  # noqa: E402
from corpus import outputs  # noqa: E402

SLURM_SCRIPT = os.path.join(HERE, "..", "examples", "kvt-slurm.sh")


def split_into_files(text, folder, count):
    """count texts of nearly equal size cut from text at line ends."""
    with open(text, "rb") as f:
        lines = f.read().splitlines(keepends=True)
    os.mkdir(folder)
    per = max(1, len(lines) // count)
    names = []
    for n in range(count):
        name = os.path.join(folder, f"t{n:05}.txt")
        with open(name, "wb") as f:
            f.writelines(lines[n * per:(n + 1) * per])
        names.append(name)
    return names


def best(runs, args, cwd, env, check):
    """The best wall-clock time of runs runs of a command; check() after each one."""
    return best_call(runs, lambda: timed(args, cwd, env), check)


def best_call(runs, run, check):
    """The best of runs results of run() (its seconds); check() after each one."""
    times = []
    for _ in range(runs):
        times.append(run())
        check()
    return min(times)


def many_files(a, kvt, work, env, text, jobs):
    names = split_into_files(text, os.path.join(work, "texts"), a.files)
    listing = os.path.join(work, "files.txt")
    with open(listing, "w") as f:
        f.write("".join(n + "\n" for n in names))
    out = os.path.join(work, "out")
    os.mkdir(out)
    subprocess.run([kvt, "-o", "out/", *names], cwd=work, env=env, check=True,
                   stdout=subprocess.DEVNULL)
    expected = outputs(out)

    def check():
        if outputs(out) != expected:
            sys.exit("an engine's outputs differ from the plain run's")
        shutil.rmtree(out)
        os.mkdir(out)

    to_out = [kvt, "-o", "out/", "--"]
    engines = [("one kvt call over all texts", [kvt, "-o", "out/", *names]),
               (f"parallel -X -j{jobs} (many texts per call)",
                ["parallel", "-X", f"-j{jobs}", *to_out, "::::", listing]),
               (f"parallel -j{jobs} (one text per call)",
                ["parallel", f"-j{jobs}", *to_out, "{}", "::::", listing]),
               ("a shell loop, one call per text",
                ["bash", "-c", 'while read -r f; do "$0" -o out/ -- "$f"; done < "$1"', kvt, listing])]
    results = [(name, best(a.runs, args, work, env, check)) for name, args in engines]
    if cluster.missing():
        print(f"(the Slurm job array is left out: {cluster.missing()})")
    else:
        results.append((f"Slurm job array of {jobs} tasks on one node",
                        slurm_array(a, kvt, work, env, jobs, check)))
    print(f"\n{a.files} texts of {os.path.getsize(text) / a.files / 1e3:.1f} KB on average:")
    report(results)


def slurm_array(a, kvt, work, env, jobs, check):
    folder = os.path.join(work, "cluster")
    os.mkdir(folder)
    with cluster.one_node_cluster(folder, cpus=jobs) as slurm_env:
        slurm_env.update(env, KVT_PROGRAM=kvt)
        args = [f"--array=0-{jobs - 1}", f"--chdir={work}", f"--output={folder}/task-%a.log",
                SLURM_SCRIPT, "files.txt", "out"]

        def run():
            start = time.perf_counter()
            cluster.run_job(args, slurm_env)
            return time.perf_counter() - start

        return best_call(a.runs, run, check)


def large_text(a, kvt, work, env, text, jobs):
    out = os.path.join(work, "big.jap")
    subprocess.run([kvt, "-o", out, text], cwd=work, env=env, check=True, stdout=subprocess.DEVNULL)
    with open(out, "rb") as f:
        expected = f.read()
    piped = os.path.join(work, "piped.jap")

    def check_piped():
        with open(piped, "rb") as f:
            if f.read() != expected:
                sys.exit("a pipe's output differs from the plain run's")

    block = ["--keep-order", "--block", "8M", f"-j{jobs}", kvt, "-"]
    results = [("kvt FILE", best(a.runs, [kvt, "-o", out, text], work, env, lambda: None)),
               ("LC_ALL=C wc -w FILE", best(a.runs, ["wc", "-w", text], work, env, lambda: None)),
               (f"parallel --pipe -j{jobs} < FILE",
                best(a.runs, ["bash", "-c", 'parallel --pipe "${@:2}" < "$1" > piped.jap', "-",
                              text, *block], work, env, check_piped)),
               (f"parallel --pipepart -a FILE -j{jobs}",
                best(a.runs, ["bash", "-c", 'parallel --pipepart -a "$1" "${@:2}" > piped.jap', "-",
                              text, *block], work, env, check_piped))]
    print(f"\none text of {os.path.getsize(text) / 1e6:.0f} MB:")
    report(results)


def report(results):
    peer = results[0][1]
    for name, seconds in results:
        print(f"  {name:48} {seconds:8.3f} s   {seconds / peer:6.2f}x")


def main():
    p = bench_arguments(megabytes=50, runs=3)
    p.add_argument("--files", type=int, default=2000)
    p.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    a = p.parse_args()
    kvt, kvtidx = programs(a)
    work = tempfile.mkdtemp(prefix="kvt-engines-bench-")
    try:
        rng = random.Random(1)
        words = make_words(a.entries, rng)
        env = make_dictionary(work, words, rng, kvtidx)
        small = os.path.join(work, "small.txt")
        write_text(small, words, max(1, a.files * 2 // 1000), rng)
        print(f"dictionary: {a.entries} entries; {a.jobs} jobs; best of {a.runs} runs;"
              " ratios to the first line of each table")
        many_files(a, kvt, work, env, small, a.jobs)
        big = os.path.join(work, "big.txt")
        write_text(big, words, a.megabytes, rng)
        large_text(a, kvt, work, env, big, a.jobs)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
