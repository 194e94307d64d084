#!/usr/bin/env python3
"""Differential run of `kvt` and `kvtidx` against the reference model.

Each generated case runs in a directory of its own, with KVT naming that
directory, LC_ALL=C, standard input from /dev/null and standard output a pipe.
The exit status, every byte of standard output and every byte of every file
in the directory afterwards (the output file, the index, and that nothing else
appeared or changed) are compared with the model; an html page is checked by
its structure and its text (model.PageCheck).  Standard error is free text,
but a failed run of either program says why there, and the converter writes
exactly one line there when it fails and nothing when it succeeds.

A failing case is shrunk (lines, then tokens and bytes taken out while it
still fails) and kept in a folder with its files, the expected and the actual
results and a script that runs it again.

Usage: run_differential.py --kvt PATH --kvtidx PATH [-n N] [--seed S]
"""

import argparse
import concurrent.futures
import functools
import copy
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean when run from CTest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import generate  # noqa: E402
import model  # noqa: E402

TIMEOUT = 30
TABLE_NAME = "KVT.TBL"


def with_dirs(files):
    """The files with every directory that holds one of them."""
    out = dict(files)
    for path in files:
        parent = os.path.dirname(path)
        while parent:
            out[parent] = model.DIRECTORY
            parent = os.path.dirname(parent)
    return out


def write_tree(root, files):
    for path, data in files.items():
        full = os.path.join(root, path)
        if data == model.DIRECTORY:
            os.makedirs(full, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if isinstance(data, model.PageCheck):  # what a page must show, not its bytes
            full, data = full + ".expected.txt", data.describe()
        with open(full, "wb") as f:
            f.write(data)


def read_tree(root):
    files = {}
    for dirpath, dirs, names in os.walk(root):
        for d in dirs:
            files[os.path.relpath(os.path.join(dirpath, d), root)] = model.DIRECTORY
        for n in names:
            full = os.path.join(dirpath, n)
            with open(full, "rb") as f:
                files[os.path.relpath(full, root)] = f.read()
    return files


def kvt_value(case, root):
    return None if case["kvt_mode"] == "unset" else root + "/" + generate.kvt_rel(case)


def run_real(case, binaries, keep_root=None):
    """Runs a case's program; returns (files before, model result, actual status, stdout, files after)."""
    files, rel = generate.materialize(case)
    root = tempfile.mkdtemp(prefix="kvtdiff-")
    try:
        write_tree(root, files)
        value = kvt_value(case, root)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
        for k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if k in os.environ:
                env[k] = os.environ[k]
        if value is not None:
            env["KVT"] = value
        if case["prog"] == "kvt":
            args = [root + a[1:] if a.startswith("@/") else a for a in case["args"]]
            argv = [binaries["kvt"]] + args
            expected = model.run_kvt(args, files, value, rel, root)
        else:
            argv = [binaries["kvtidx"]]
            expected = model.run_kvtidx(files, value, rel)
        try:
            p = subprocess.run(
                argv, cwd=root, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT
            )
            status, stdout, stderr = p.returncode, p.stdout, p.stderr
        except subprocess.TimeoutExpired:
            status, stdout, stderr = "timeout", b"", b""
        # A text that kvt read in an 8-bit encoding (it names it) is converted
        # as the UTF-8 text it makes of it; which encoding it chooses is tested
        # beside its detector.
        fmt, names = model.split_args(case["args"])
        text_key = case["text_name"] and generate.in_run_dir(case["text_name"])
        read_as = re.findall(rb"^kvt: (.*) read as (\S+)$", stderr, re.M)
        recoded = dict(files)
        for name, encoding in read_as if case["prog"] == "kvt" else []:
            key = generate.in_run_dir(name.decode(errors="replace").replace(root, "@", 1))
            if isinstance(files.get(key), bytes):
                recoded[key] = files[key].decode(encoding.decode(), "replace").encode()
        if recoded != files:
            expected = model.run_kvt(args, recoded, value, rel, root)
            for key, data in recoded.items():
                if data != files[key] and expected.files.get(key) == data:
                    expected.files[key] = files[key]  # the text itself stays as it was
        # The word table that kvt and kvtidx keep beside the dictionary is a
        # cache the model does not describe: what it holds shows in the outputs.
        after = {k: v for k, v in read_tree(root).items() if not k.endswith(TABLE_NAME)}
        filtered = None
        # The same text through the filter: its standard output is the output file
        # (a page shows "-" as the text's name). The case's own run takes the
        # machine's cores; this one converts on one thread, so both ways meet
        # the model.
        out_key = case["prog"] == "kvt" and len(names) == 1 and model.output_name(names[0], fmt)
        want = out_key and expected.files.get(out_key)
        if text_key and out_key and expected.status == 0 and isinstance(want, (bytes, model.PageCheck)):
            opts = ["-j", "1"] if fmt == "replace" else ["--format=" + fmt]
            p = subprocess.run([binaries["kvt"]] + opts + ["-"], cwd=root, env=env, input=files[text_key],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=TIMEOUT)
            if isinstance(want, model.PageCheck):
                want = want.with_title("-")
            filtered = (p.returncode, p.stdout, want)
        expected.files = with_dirs(expected.files)
        # Messages name the run directory; the kept copy gets a fixed name.
        return {
            "files": files,
            "expected": expected,
            "status": status,
            "stdout": stdout,
            "stderr": stderr,
            "after": after,
            "root": root,
            "filtered": filtered,
        }
    finally:
        shutil.rmtree(root, ignore_errors=True)


def show(data, at, width=40):
    lo = max(0, at - width)
    return "%r%s" % (data[lo : at + width], "" if at + width >= len(data) else "...")


def first_diff(a, b):
    n = min(len(a), len(b))
    for i in range(n):
        if a[i] != b[i]:
            return i
    return n


def _size(data):
    if isinstance(data, model.PageCheck):
        return "a page"
    return "a directory" if data == model.DIRECTORY else "%d bytes" % len(data)


def stderr_difference(r, prog):
    """What is wrong with standard error, or None: a failure says why, a converter's success says nothing."""
    err, status = r["stderr"], r["status"]
    if status == 0:
        # Only the notes on a text's encoding.
        notes = [line for line in err.split(b"\n") if line and b" read as " not in line
                 and not line.startswith(b"kvt: warning: ")]
        if prog == "kvt" and notes:
            return "stderr of a successful run is not empty: %r" % err[:200]
        return None
    if not err:
        return "stderr of a failed run is empty"
    # One line "kvt: ..." for each text that failed, and no other.
    lines = err.split(b"\n")
    if prog == "kvt" and (lines[-1] != b"" or not all(line.startswith(b"kvt: ") for line in lines[:-1])):
        return "stderr of a failed run is not lines \"kvt: ...\": %r" % err[:300]
    return None


def differences(r, prog):
    """Lines that describe how the actual run differs from the model."""
    out = []
    exp = r["expected"]
    if r["status"] != exp.status:
        out.append("exit status: expected %s, got %s" % (exp.status, r["status"]))
    for path in sorted(set(exp.files) | set(r["after"])):
        e, a = exp.files.get(path), r["after"].get(path)
        if e == a:
            continue
        if e is None:
            out.append("%s: not expected, but the run left it (%s)" % (path, _size(a)))
        elif a is None:
            out.append("%s: expected (%s), missing" % (path, _size(e)))
        elif model.DIRECTORY in (e, a):
            out.append("%s: expected %s, got %s" % (path, _size(e), _size(a)))
        elif isinstance(e, model.PageCheck):
            out.extend("%s: %s" % (path, p) for p in e.problems(a))
        else:
            at = first_diff(e, a)
            out.append(
                "%s: differs at byte %d (expected %d bytes, got %d)\n      expected %s\n      got      %s"
                % (path, at, len(e), len(a), show(e, at), show(a, at))
            )
    e, a = r["expected"].stdout, r["stdout"]
    if e != a:
        at = first_diff(e, a)
        out.append("stdout differs at byte %d\n      expected %s\n      got      %s" % (at, show(e, at), show(a, at)))
    if r.get("filtered"):
        status, got, want = r["filtered"]
        if isinstance(want, model.PageCheck):
            problems = want.problems(got)
            if status != 0 or problems:
                out.append("kvt - (the filter): status %s, its page: %s" % (status, "; ".join(problems)))
        elif status != 0 or got != want:
            at = first_diff(want, got)
            out.append("kvt - (the filter): status %s, its output differs from the file at byte %d\n"
                       "      expected %s\n      got      %s" % (status, at, show(want, at), show(got, at)))
    if r["status"] != "timeout":
        err = stderr_difference(r, prog)
        if err:
            out.append(err)
    return out


# ------------------------------------------------------------------ shrinking


def _ddmin(items, still_fails, budget):
    """Takes chunks out of `items` while `still_fails` holds; returns the smaller list."""
    n = 2
    while len(items) >= 1 and budget[0] > 0:
        chunk = max(1, len(items) // n)
        removed = False
        for start in range(0, len(items), chunk):
            if budget[0] <= 0:
                break
            trial = items[:start] + items[start + chunk :]
            budget[0] -= 1
            if still_fails(trial):
                items = trial
                n = max(n - 1, 2)
                removed = True
                break
        if not removed:
            if chunk == 1:
                break
            n = min(len(items), n * 2)
    return items


_FINE = re.compile(rb"[A-Za-z0-9]+|\r\n|.", re.DOTALL)


def _fine(pieces):
    return [t for p in pieces for t in _FINE.findall(p)]


def shrink(case, binaries, max_runs):
    """A smaller case that still fails: lines, index changes, then tokens go."""

    def fails(c):
        return bool(differences(run_real(c, binaries), c["prog"]))

    budget = [max_runs]
    case = copy.deepcopy(case)

    def cut(field, fine):
        if not case[field]:
            return
        items = _fine(case[field]) if fine else case[field]
        case[field] = _ddmin(items, lambda trial: fails(dict(case, **{field: trial})), budget)

    cut("text", False)
    cut("tail", False)
    cut("dict", False)
    if case["index"] is not None and case["index"][0] == "slots" and case["index"][1]:
        _, ops, layout = case["index"]
        case["index"] = ("slots", _ddmin(ops, lambda trial: fails(dict(case, index=("slots", trial, layout))), budget), layout)
    cut("text", True)
    cut("tail", True)
    cut("dict", True)
    if case["text"]:
        case["text"] = _ddmin([bytes([b]) for b in b"".join(case["text"])], lambda t: fails(dict(case, text=t)), budget)
    return case


def keep(case, r, folder):
    """Writes a failing case to `folder`: its files, what the model expects, what the run did, and a script."""
    shutil.rmtree(folder, ignore_errors=True)
    write_tree(os.path.join(folder, "files"), r["files"])
    write_tree(os.path.join(folder, "expected"), r["expected"].files)
    write_tree(os.path.join(folder, "actual"), r["after"])
    with open(os.path.join(folder, "expected.stdout"), "wb") as f:
        f.write(r["expected"].stdout.replace(r["root"].encode(), b"$RUN"))
    with open(os.path.join(folder, "actual.stdout"), "wb") as f:
        f.write(r["stdout"].replace(r["root"].encode(), b"$RUN"))
    with open(os.path.join(folder, "actual.stderr"), "wb") as f:
        f.write(r["stderr"].replace(r["root"].encode(), b"$RUN"))
    with open(os.path.join(folder, "status"), "w") as f:
        f.write("expected %s, got %s\n" % (r["expected"].status, r["status"]))
    prog = case["prog"]
    env = "env -u KVT" if case["kvt_mode"] == "unset" else 'KVT="$d/%s"' % generate.kvt_rel(case)
    args = " ".join('"$d"' + shlex.quote(a[1:]) if a.startswith("@/") else shlex.quote(a) for a in case["args"])
    script = (
        "#!/bin/sh\n"
        "# Runs the kept case again: repro.sh PATH-TO-%s\n"
        'here=$(cd "$(dirname "$0")" && pwd)\n'
        "d=$(mktemp -d)\n"
        'cp -a "$here/files/." "$d/"\n'
        'cd "$d" && %s LC_ALL=C "$1" %s </dev/null >"$d.stdout"\n'
        'echo "exit status: $?  (directory $d, standard output in $d.stdout; expected in $here)"\n'
        "diff -r \"$here/expected\" \"$d\" && echo 'files as expected'\n" % (prog, env, args)
    )
    path = os.path.join(folder, "repro.sh")
    with open(path, "w") as f:
        f.write(script)
    os.chmod(path, 0o755)


def describe(case):
    return "case %d (%s %s; %s)" % (
        case["id"],
        case["prog"],
        " ".join(case["args"]),
        ", ".join(case["tags"]) or "plain",
    )


# ------------------------------------------------------------------ probes


def probe_ambiguous(binaries):
    """Index layouts on which the rules leave room: prints what the converter does with each."""
    dic = b"A=\r\napple:" + model.sj("りんご") + b"\r\n" + b"".join(bytes([c]) + b"=\r\n" for c in range(ord("B"), ord("Z") + 1))
    nums = [str(v).encode() for v in model.build_slots(dic)]
    probes = {
        "28 numbers": b" ".join(nums) + b" 5 ",
        "text behind the 27 numbers": b" ".join(nums) + b" end",
        "plus signs": b" ".join(b"+" + n for n in nums),
        "leading zeros": b" ".join(b"00" + n for n in nums),
        "minus zero in slot 26": b" ".join(nums[:26] + [b"-0"]),
    }
    for what, idx in probes.items():
        case = {
            "id": -1,
            "prog": "kvt",
            "kvt_mode": "dir",
            "args": ["in.txt"],
            "text_name": "in.txt",
            "text": [b"apple\r\n"],
            "dict": [dic],
            "tail": [],
            "index": ("raw", idx),
            "pre_output": None,
            "tags": [],
        }
        r = run_real(case, binaries)
        print("probe %-28s: exit %s, output %r" % (what, r["status"], r["after"].get("in.jap")))


# ------------------------------------------------------------------ main


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("count", nargs="?", type=int, help="number of cases (same as -n)")
    ap.add_argument("-n", "--cases", type=int, default=2000, help="number of cases (default 2000)")
    ap.add_argument("--kvt", help="the kvt executable")
    ap.add_argument("--kvtidx", help="the kvtidx executable")
    ap.add_argument("--seed", type=int, default=20240601, help="seed of the case generator")
    ap.add_argument("--jobs", type=int, default=max(2, os.cpu_count() or 2))
    ap.add_argument("--keep", help="folder for the failing cases (default: a new temporary folder)")
    ap.add_argument("--report", type=int, default=10, help="failures shown and shrunk in detail")
    ap.add_argument("--shrink-runs", type=int, default=400, help="runs spent shrinking one failure")
    ap.add_argument("--only", type=int, help="run only the case of this number")
    ap.add_argument("--skip-tag", action="append", default=[], help="leave out the cases with this tag (repeatable)")
    ap.add_argument("--selftest", action="store_true", help="check the model and the generator only")
    ap.add_argument("--probe-ambiguous", action="store_true", help="show what kvt does with index layouts the rules leave open")
    opts = ap.parse_args()
    count = opts.count if opts.count is not None else opts.cases

    if opts.selftest:
        model.selftest()
        for c in generate.generate(opts.seed, count):
            files, rel = generate.materialize(c)
            (model.run_kvt(c["args"], files, "/r/", rel) if c["prog"] == "kvt" else model.run_kvtidx(files, "/r/", rel))
        print("generator produced %d cases" % count)
        return 0
    if not opts.kvt or not opts.kvtidx:
        ap.error("--kvt and --kvtidx are required")
    binaries = {"kvt": os.path.abspath(opts.kvt), "kvtidx": os.path.abspath(opts.kvtidx)}
    for b in binaries.values():
        if not os.access(b, os.X_OK):
            ap.error("not an executable: " + b)
    if opts.probe_ambiguous:
        probe_ambiguous(binaries)
        return 0

    cases = generate.generate(opts.seed, count)
    if opts.only is not None:
        cases = [c for c in cases if c["id"] == opts.only]
    cases = [c for c in cases if not set(c["tags"]) & set(opts.skip_tag)]

    failures = []
    # Processes, not threads: the model's work on each case is Python, which
    # threads would take in turns.
    with concurrent.futures.ProcessPoolExecutor(max_workers=opts.jobs) as pool:
        run = functools.partial(run_real, binaries=binaries)
        for case, r in zip(cases, pool.map(run, cases, chunksize=8)):
            diffs = differences(r, case["prog"])
            if diffs:
                failures.append((case, r, diffs))

    if failures:
        if opts.keep is None:
            opts.keep = tempfile.mkdtemp(prefix="kvt-differential-failures-")
        os.makedirs(opts.keep, exist_ok=True)
    for n, (case, r, diffs) in enumerate(failures):
        if n >= opts.report:
            print("FAIL %s" % describe(case))
            continue
        small = shrink(case, binaries, opts.shrink_runs)
        rs = run_real(small, binaries)
        if differences(rs, small["prog"]):
            case, r, diffs = small, rs, differences(rs, small["prog"])
        folder = os.path.join(opts.keep, "case-%d" % case["id"])
        keep(case, r, folder)
        print("FAIL %s, kept in %s" % (describe(case), folder))
        for d in diffs:
            print("    " + d)
        print("    text %r" % b"".join(case["text"])[:300])
        if case["dict"] is not None:
            print("    dictionary %r" % b"".join(case["dict"])[:300])
            if case["tail"]:
                print("    tail %r" % b"".join(case["tail"])[:300])
        idx = r["files"].get(generate.kvt_rel(case) + model.IDX_NAME)
        print("    index %r" % (idx[:200] if isinstance(idx, bytes) else idx))
    print("%d passed, %d failed" % (len(cases) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
