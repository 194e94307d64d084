#!/usr/bin/env python3
"""Runs the examples of README.md and docs/*.md and compares their output.

An example is a fenced block opened by ```console: each line that starts
with "$ " is a command (a block indented in a list has its indent
removed first) (a line ending in a backslash goes on in the next),
the lines up to the next command are its output, standard output and
standard error together, CRs dropped. A line "..." in the output stands for
any number of lines. ```console runs with the quick start's dictionary (the
repository's dict/, made by scripts/demo.sh, or made here as that script makes
it when dict/ is missing); ```console sample with the
bundled examples/KVT.DIC. The blocks of one file run in order in one scratch
folder that holds the texts of tests/docs/texts/, each kind of block with
its own copy of its dictionary, so a file's examples may build on each
other and none of them changes the dictionaries themselves.

    examples_test.py SOURCE_DIR BIN_DIR
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^( *)```console(?:\s+(\w+))?\s*$")


def parse_blocks(path):
    """Yields (line number, kind, [(command, expected lines)]) per block."""
    lines = open(path, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        i += 1
        if not m:
            continue
        indent, kind, steps, start = m.group(1), m.group(2) or "demo", [], i
        while i < len(lines) and not lines[i].lstrip().startswith("```"):
            line = lines[i].removeprefix(indent)
            i += 1
            if line.startswith("$ "):
                command = line[2:]
                while command.endswith("\\") and i < len(lines):
                    command = command + "\n" + lines[i].removeprefix(indent)
                    i += 1
                steps.append((command, []))
            elif steps:
                steps[-1][1].append(line)
            else:
                raise SystemExit(f"{path}:{i}: output before the first command")
        yield start, kind, steps
        i += 1


def matches(expected, actual):
    """True when the actual lines are the expected ones, "..." any lines."""
    pattern = "".join("(?:.*\n)*?" if line == "..." else re.escape(line) + "\n"
                      for line in expected)
    return re.fullmatch(pattern, actual) is not None


def make_dictionaries(scratch, source_dir, bin_dir, env, demo):
    """The dictionary folders per kind of block; a missing one is None. demo is the
    quick start's dictionary folder, or None."""
    folders = {}
    sample = os.path.join(scratch, "dict-sample")
    os.mkdir(sample)
    shutil.copy(os.path.join(source_dir, "examples", "KVT.DIC"), sample)
    subprocess.run([os.path.join(bin_dir, "kvtidx")], env=dict(env, KVT=sample + "/"),
                   stdout=subprocess.DEVNULL, check=True)
    folders["sample"] = sample
    folders["demo"] = demo and shutil.copytree(demo, os.path.join(scratch, "dict-demo"))
    return folders


def demo_dictionary(scratch, source_dir, bin_dir, env):
    """The quick start's dictionary: the repository's dict/, or one made in scratch as
    scripts/demo.sh makes it; None when neither can be had."""
    demo = os.path.join(source_dir, "dict")
    if os.path.exists(os.path.join(demo, "KVT.DIC")):
        return demo
    return quick_start_dictionary(scratch, source_dir, bin_dir, env)


def quick_start_dictionary(scratch, source_dir, bin_dir, env):
    """The dictionary scripts/demo.sh makes, made as it makes it (the bundled sample
    dictionary with Debian's free data imported into it), or None when the data is
    not installed."""
    folder = os.path.join(scratch, "dict-demo")
    os.mkdir(folder)
    shutil.copy(os.path.join(source_dir, "examples", "KVT.DIC"), folder)
    made = subprocess.run([os.path.join(bin_dir, "kvtimport")], env=dict(env, KVT=folder + "/"),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return folder if made.returncode == 0 else None


def run_file(path, source_dir, bin_dir, base_env, demo):
    """Runs one file's examples with its own copies of the dictionaries (demo the
    quick start's, or None); returns (failures, skipped commands)."""
    failures, skipped = [], 0
    with tempfile.TemporaryDirectory(prefix="kvt-docs-") as scratch:
        texts = os.path.join(source_dir, "tests", "docs", "texts")
        for name in os.listdir(texts):
            shutil.copy(os.path.join(texts, name), scratch)
        folders = make_dictionaries(scratch, source_dir, bin_dir, base_env, demo)
        for start, kind, steps in parse_blocks(path):
            if kind not in folders:
                raise SystemExit(f"{path}:{start}: unknown kind of example {kind!r}")
            if folders[kind] is None:
                skipped += len(steps)
                continue
            env = dict(base_env, KVT=folders[kind] + "/")
            for command, expected in steps:
                result = subprocess.run(["bash", "-c", command], cwd=scratch, env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                actual = result.stdout.decode("utf-8", "replace").replace("\r", "")
                if not matches(expected, actual):
                    failures.append(f"{path}:{start}: $ {command}\n--- shown\n"
                                    + "\n".join(expected) + "\n--- printed\n" + actual)
    return failures, skipped


def main():
    source_dir, bin_dir = (os.path.abspath(a) for a in sys.argv[1:3])
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"],
               LC_ALL="C.UTF-8")
    env.pop("LANGUAGE", None)
    docs = os.path.join(source_dir, "docs")
    paths = [os.path.join(source_dir, "README.md")]
    paths += sorted(os.path.join(docs, n) for n in os.listdir(docs) if n.endswith(".md"))
    failures, skipped = [], 0
    with tempfile.TemporaryDirectory(prefix="kvt-docs-") as shared:
        demo = demo_dictionary(shared, source_dir, bin_dir, env)
        # The files share nothing but the programs: they run at the same time.
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(paths)) as pool:
            runs = [pool.submit(run_file, path, source_dir, bin_dir, env, demo) for path in paths]
            for run in runs:
                file_failures, file_skipped = run.result()
                failures += file_failures
                skipped += file_skipped
    if skipped:
        print(f"skipped {skipped} example commands of the quick start's dictionary: "
              f"{os.path.join(source_dir, 'dict')} is missing and Debian's data for it is not "
              "installed (scripts/deps.sh data installs it)")
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
