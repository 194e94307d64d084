#!/usr/bin/env python3
"""Builds the Debian package with cpack and installs it into a scratch root
(dpkg --root, never the real system), then runs the installed programs from
that root: the versions, kvtimport's help, and the sample text converted with
the sample dictionary. Skipped (exit 77) when not run as root.

usage: package_test.py CPACK BUILD_DIR
"""
import glob
import os
import subprocess
import sys
import tempfile

SKIP = 77
PROGRAMS = ["kvt", "kvtidx", "kvtview", "kvtimport", "kvtexport"]
# What the programs link against, by the Debian package that holds it.
RUNTIME = ["libc6", "libstdc++6", "libgcc-s1", "libtinfo6", "zlib1g"]
# The data kvtimport reads, and the tagger's model that kvt reads words in context with.
DATA = ["dict-freedict-eng-jpn", "dict-freedict-jpn-eng", "edict", "wordnet-base", "wamerican",
        "festlex-poslex"]
INSTALLED = (["usr/bin/" + p for p in PROGRAMS]
             + ["usr/share/bash-completion/completions/" + p for p in PROGRAMS]
             + ["usr/share/man/man1/%s.1.gz" % p for p in PROGRAMS]
             + ["usr/share/man/man5/kvt-dictionary.5.gz", "usr/share/doc/kvt/README.md"]
             + ["usr/share/kvt/examples/" + f for f in ["KVT.DIC", "KVT.IDX", "sample.txt"]])


def run(args, **kw):
    return subprocess.run(args, capture_output=True, check=True, **kw)


def control_field(deb, field):
    value = run(["dpkg-deb", "-f", deb, field], text=True).stdout
    return [item.split()[0] for item in value.replace("\n", " ").split(",") if item.strip()]


def build_package(cpack, build_dir, out):
    run([cpack, "-G", "DEB", "-B", out, "--config", os.path.join(build_dir, "CPackConfig.cmake")])
    debs = glob.glob(os.path.join(out, "*.deb"))
    assert len(debs) == 1, "cpack made %s" % debs
    return debs[0]


def install_into(deb, root):
    """Installs DEB into the scratch ROOT with its own dpkg database; the host's
    path excludes (a minimal image drops manual pages) are overridden."""
    for folder in ["var/lib/dpkg/info", "var/lib/dpkg/updates"]:
        os.makedirs(os.path.join(root, folder))
    open(os.path.join(root, "var/lib/dpkg/status"), "w").close()
    run(["dpkg", "--root=" + root, "--force-depends", "--log=/dev/null",
         "--path-include=/*", "-i", deb])


def check_programs(root, work):
    bin_dir = os.path.join(root, "usr/bin")
    failures = []
    for program in PROGRAMS:
        out = run([os.path.join(bin_dir, program), "--version"], text=True).stdout
        if not out.startswith(program + " "):
            failures.append("%s --version printed %r" % (program, out))
    out = run([os.path.join(bin_dir, "kvtimport"), "--help"], text=True).stdout
    if not out.startswith("usage: kvtimport"):
        failures.append("kvtimport --help printed %r" % out[:80])
    examples = os.path.join(root, "usr/share/kvt/examples/")
    run([os.path.join(bin_dir, "kvt"), examples + "sample.txt"], cwd=work,
        env=dict(os.environ, KVT=examples), stdin=subprocess.DEVNULL)
    converted = open(os.path.join(work, "sample.jap"), "rb").read()
    the = "その".encode("cp932")  # the sample dictionary's "the"
    if the not in converted or b" the " in converted:
        failures.append("the sample text was not converted: %r" % converted[:80])
    for page in [f for f in INSTALLED if "/man/" in f]:
        shown = run(["man", "-l", os.path.join(root, page)], text=True,
                    env=dict(os.environ, MANWIDTH="80")).stdout
        if "NAME" not in shown:
            failures.append("man -l %s showed %r" % (page, shown[:80]))
    return failures


def main():
    if os.geteuid() != 0:
        print("SKIP: the package is installed into a scratch root with dpkg, which needs root")
        return SKIP
    cpack, build_dir = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as scratch:
        deb = build_package(cpack, build_dir, os.path.join(scratch, "package"))
        failures = []
        depends, recommends = control_field(deb, "Depends"), control_field(deb, "Recommends")
        failures += ["Depends lacks " + p for p in RUNTIME if p not in depends]
        if recommends != DATA:
            failures.append("Recommends is %s, not %s" % (recommends, DATA))
        root, work = os.path.join(scratch, "root"), os.path.join(scratch, "work")
        os.makedirs(work)
        install_into(deb, root)
        failures += ["not installed: " + f for f in INSTALLED
                     if not os.path.isfile(os.path.join(root, f))]
        if not failures:
            failures += check_programs(root, work)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except subprocess.CalledProcessError as e:
        print("%s failed (%d): %s" % (" ".join(e.cmd), e.returncode, e.stderr))
        sys.exit(1)
