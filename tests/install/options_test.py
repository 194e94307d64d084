#!/usr/bin/env python3
"""Every option that a program's --help lists is documented in its manual page
and completed by its bash completion, and neither holds one that --help does
not list. The completion completes options, their values and files. Every
manual page renders without a warning.

usage: options_test.py MAN_DIR COMPLETION_FILE PROGRAM...
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

# An option as written: --long, -x or the bare -- that ends the options,
# never part of a longer word (Shift-Tab, utf-16le, -name).
OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z-]*[a-z]|-[a-zA-Z](?![\w-])|--(?![\w-]))")


def options_in(text):
    return set(OPTION.findall(text))


def help_options(program, name):
    """The options PROGRAM's --help lists, not those of another program it names
    (kvtimport's help tells of kvt --unknown)."""
    run = subprocess.run([program, "--help"], capture_output=True, text=True, check=True)
    text = re.sub(r"\b(kvt\w*) (--?[a-z][\w-]*)",
                  lambda m: m.group(0) if m.group(1) == name else "", run.stdout)
    return options_in(text)


def roff_text(line):
    """The words of a roff line without its macro, font escapes and \\- signs."""
    line = re.sub(r"^\.[A-Z]+\s*", "", line)
    line = re.sub(r"\\f[BIRP]", "", line)
    return line.replace("\\-", "-").replace('"', "")


def man_options(page):
    """The options that the tags of the page's .TP paragraphs name."""
    lines = open(page, encoding="utf-8").read().splitlines()
    tags = [lines[i + 1] for i, line in enumerate(lines[:-1]) if line.startswith(".TP")]
    return options_in(" ".join(roff_text(tag) for tag in tags))


def completion_options(completion, name):
    """The options the completion file offers for program NAME."""
    text = open(completion, encoding="utf-8").read()
    found = re.search(r"^\s*%s\) echo \"([^\"]*)\"" % re.escape(name), text, re.M)
    return {word.rstrip("=") for word in found.group(1).split()} if found else set()


# What the completion offers: the words before the cursor (bash splits at "="),
# the word under it, the replies. The folder holds sample.txt, a.index, dir/.
COMPLETIONS = [
    (["kvt"], "--for", ["--format="]),
    (["kvt", "--format", "="], "", ["replace", "bracket", "interlinear", "html", "tsv"]),
    (["kvt", "--format", "="], "br", ["bracket"]),
    (["kvt", "--format"], "h", ["html"]),
    (["kvt"], "--output-encoding=s", ["--output-encoding=shift-jis"]),
    (["kvt", "-o"], "sa", ["sample.txt"]),
    (["kvt"], "s", ["sample.txt"]),
    (["kvt", "--"], "--", []),
    (["kvt", "-j"], "", []),
    (["kvtidx"], "--c", ["--check"]),
    (["kvtidx"], "", []),
    (["kvtview"], "--", ["--help", "--version", "--"]),
    (["kvtimport"], "", ["a.index", "dir"]),
    (["kvtimport", "--list"], "sa", ["sample.txt"]),
    (["kvtimport", "--wordnet", "="], "", ["dir"]),
    (["kvtimport", "--list-encoding"], "utf-16", ["utf-16le", "utf-16be"]),
    (["kvtexport"], "--s", ["--since="]),
    (["kvtexport"], "--ank", ["--ankiconnect", "--ankiconnect="]),
    (["kvtexport", "--ankiconnect", "="], "", ["http://127.0.0.1:8765"]),
    (["kvtexport", "-o"], "sa", ["sample.txt"]),
    (["kvtexport", "--output", "="], "sa", ["sample.txt"]),
    (["kvtexport", "--since"], "", []),
    (["kvtexport"], "", []),
]


def completion_failures(completion):
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for name in ["sample.txt", "a.index"]:
            open(os.path.join(folder, name), "w").close()
        os.mkdir(os.path.join(folder, "dir"))
        for before, cur, expected in COMPLETIONS:
            words = " ".join(shlex.quote(w) for w in before + [cur])
            script = ('source %s; COMP_WORDS=(%s); COMP_CWORD=%d; _kvt_complete %s; '
                      'printf "%%s\\n" "${COMPREPLY[@]}"') % (
                          shlex.quote(completion), words, len(before), before[0])
            run = subprocess.run(["bash", "-c", script], capture_output=True, text=True,
                                 cwd=folder)
            got = sorted(w for w in run.stdout.splitlines() if w)
            if got != sorted(expected) or run.stderr:
                failures.append("completion of %s after %s: %s, not %s %s" % (
                    cur, before, got, sorted(expected), run.stderr.strip()))
    return failures


def render_warnings(page):
    run = subprocess.run(["groff", "-man", "-k", "-Tutf8", "-ww", "-z", page],
                         capture_output=True, text=True)
    return run.stderr.strip() or ("exit status %d" % run.returncode if run.returncode else "")


def main():
    man_dir, completion, programs = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3:]
    failures = []
    for program in programs:
        name = os.path.basename(program)
        listed = help_options(program, name)
        others = {
            "man page": man_options(os.path.join(man_dir, name + ".1")),
            "completion": completion_options(completion, name),
        }
        for where, found in others.items():
            for option in sorted(listed - found):
                failures.append("%s: %s lacks %s, which --help lists" % (name, where, option))
            for option in sorted(found - listed):
                failures.append("%s: %s has %s, which --help does not list" % (name, where, option))
    for page in sorted(os.listdir(man_dir)):
        if re.search(r"\.[1-8]$", page):
            warnings = render_warnings(os.path.join(man_dir, page))
            if warnings:
                failures.append("%s renders with: %s" % (page, warnings))
    failures += completion_failures(completion)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
