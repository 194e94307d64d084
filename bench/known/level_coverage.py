#!/usr/bin/env python3
"""How much a frequency level leaves to gloss, with the dictionary that KVT names.

For each text, and each level N (1000, 2000, 5000), runs `kvt --format=tsv --known=none
--level=N` and prints the share of word tokens known (within the level, inflected forms
included), glossed (found, not known) and unknown; then checks that every word of
rare-words.txt (chosen before any output was seen) that the dictionary has stays glossed in
novel-chapter.txt at --level=2000.

usage: bench/known/level_coverage.py [BUILD_DIR] [TEXT...]
  BUILD_DIR  the build folder holding bin/kvt (default: build)
  TEXT       texts to measure (default: novel-chapter.txt and the licences in
             /usr/share/common-licenses: GPL-3, Apache-2.0, GFDL-1.3, Artistic)

Needs a dictionary made by kvtimport (scripts/demo.sh), whose folder holds KVT.RNK.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
NOVEL = os.path.join(HERE, "novel-chapter.txt")
LICENCES = [os.path.join("/usr/share/common-licenses", n) for n in ("GPL-3", "Apache-2.0", "GFDL-1.3", "Artistic")]
LEVELS = (1000, 2000, 5000)
GLOSS_TARGET = 25.0  # at most this share glossed in the novel at --level=2000


def rows(kvt, text, level):
    """The tsv rows of text at level: (word, rendering, known)."""
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "out.tsv")
        subprocess.run([kvt, "--format=tsv", "--known=none", f"--level={level}", "-o", out, text],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out, "rb") as f:
            lines = f.read().decode("cp932", errors="replace").splitlines()[1:]
    return [tuple(line.split("\t")[2:5]) for line in lines]


def shares(found):
    n = len(found)
    known = sum(1 for _, _, k in found if k == "1")
    glossed = sum(1 for _, r, k in found if r and k != "1")
    return n, 100.0 * known / n, 100.0 * glossed / n, 100.0 * (n - known - glossed) / n


def main():
    args = sys.argv[1:]
    build = args.pop(0) if args and os.path.isdir(args[0]) else "build"
    kvt = os.path.join(build, "bin", "kvt")
    texts = args or [NOVEL] + [t for t in LICENCES if os.path.exists(t)]
    print(f"{'text':<22} {'tokens':>7} " + " ".join(f"{'known/glossed @' + str(n):>22}" for n in LEVELS))
    for text in texts:
        cells = []
        tokens = 0
        for n in LEVELS:
            tokens, known, glossed, _ = shares(rows(kvt, text, n))
            cells.append(f"{known:10.1f} /{glossed:6.1f} %")
        print(f"{os.path.basename(text)[:22]:<22} {tokens:7} " + " ".join(f"{c:>22}" for c in cells))
    novel = rows(kvt, NOVEL, 2000)
    _, _, glossed, _ = shares(novel)
    print(f"novel at --level=2000: {glossed:.1f} % glossed (target <= {GLOSS_TARGET:g} %): "
          f"{'ok' if glossed <= GLOSS_TARGET else 'MISSED'}")
    with open(os.path.join(HERE, "rare-words.txt")) as f:
        rare = [w.strip() for w in f if w.strip() and not w.startswith("#")]
    seen = {}
    for word, rendering, known in novel:
        if word.lower() in rare:
            seen.setdefault(word.lower(), set()).add("known" if known == "1" else "glossed" if rendering else "lacked")
    lacked = [w for w in rare if seen.get(w) == {"lacked"}]
    wrong = [w for w in rare if seen.get(w) and "known" in seen[w]]
    missing = [w for w in rare if w not in seen]
    print(f"rare words: {len(rare) - len(lacked) - len(wrong) - len(missing)} of {len(rare)} glossed; "
          f"the dictionary lacks {len(lacked)} ({', '.join(lacked) or '-'}); "
          f"known by the level: {', '.join(wrong) or 'none'}; not in the text: {', '.join(missing) or 'none'}")
    return 1 if wrong or glossed > GLOSS_TARGET else 0


if __name__ == "__main__":
    sys.exit(main())
