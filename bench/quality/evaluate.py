#!/usr/bin/env python3
"""How well an imported dictionary reads the evaluation texts of this folder.

Imports the installed Debian sources into a scratch folder (timing the best of
three runs), converts every text in texts/ with kvt, and prints for each text
the share of its word tokens that the dictionary finds, what is left by kind,
and the rendering figure: of the commonest words over all texts (each text
weighing the same), the share whose rendering is one of those that
renderings.tsv accepts for the word's sense in these texts.

usage: bench/quality/evaluate.py [BUILD_DIR] [--top N] [--words]
  BUILD_DIR  the build folder holding bin/kvtimport and bin/kvt (default: build)
  --top N    how many of the commonest words are judged (default 270)
  --words    only print the commonest words, one a line, and stop
"""
import collections
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TEXTS = os.path.join(HERE, "texts")
# The class of each text and the share of its word tokens to be found.
TARGETS = {
    "apache-2.0.txt": ("licence", 95.0),
    "lgpl-2.1.txt": ("licence", 95.0),
    "mpl-2.0.txt": ("licence", 95.0),
    "python-tutorial.txt": ("tutorial", 90.0),
    "zlib-faq.txt": ("FAQ", 90.0),
    "gzip-man.txt": ("manual page", 90.0),
}
WORD = re.compile(r"[A-Za-z][A-Za-z0-9]*")
URL = re.compile(r"\w+://\S+|www\.\S+|\S+@\S+\.\w+|\S+\.(?:com|org|net|edu|html?|gov)\b\S*")


def word_tokens(path):
    """The word tokens of a text as kvt splits them, with the line they stand in."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            urls = [m.span() for m in URL.finditer(line)]
            for m in re.finditer(r"[A-Za-z0-9]+", line):
                if not m.group()[0].isalpha():
                    continue
                in_url = any(a <= m.start() < b for a, b in urls)
                yield m.group(), in_url, line


def commonest(top):
    shares = collections.Counter()
    for name in TARGETS:
        counts = collections.Counter(t.lower() for t, _, _ in word_tokens(os.path.join(TEXTS, name)))
        total = sum(counts.values())
        for word, n in counts.items():
            shares[word] += n / total
    return [w for w, _ in sorted(shares.items(), key=lambda kv: (-kv[1], kv[0]))[:top]]


def import_dictionary(build, folder):
    best = None
    for _ in range(3):
        for name in ("KVT.DIC", "KVT.IDX", "KVT.DIC.imported"):
            if os.path.exists(os.path.join(folder, name)):
                os.remove(os.path.join(folder, name))
        start = time.monotonic()
        subprocess.run([os.path.join(build, "bin", "kvtimport")], env=dict(os.environ, KVT=folder + "/"),
                       check=True, stdout=subprocess.DEVNULL)
        took = time.monotonic() - start
        best = took if best is None else min(best, took)
    return best


def peer_seconds():
    """The time to decode the sources once: inflate the two FreeDict databases and turn EDICT
    into UTF-8, the least any import of them does (best of 3)."""
    command = ("zcat /usr/share/dictd/freedict-eng-jpn.dict.dz /usr/share/dictd/freedict-jpn-eng.dict.dz"
               " >/dev/null && iconv -f EUC-JP -t UTF-8 /usr/share/edict/edict >/dev/null")
    best = None
    for _ in range(3):
        start = time.monotonic()
        subprocess.run(command, shell=True, check=True)
        took = time.monotonic() - start
        best = took if best is None else min(best, took)
    return best


def convert(build, folder, text, reading="--words"):
    """The rendering of each word kvt finds in text (lower-cased) where it first stands, and the
    words it lacks; reading is "--words" (each word by itself) or "" (each in its sentence)."""
    out = os.path.join(folder, "out.tsv")
    unknown = os.path.join(folder, "unknown.tsv")
    if os.path.exists(unknown):
        os.remove(unknown)
    subprocess.run([os.path.join(build, "bin", "kvt"), "--format=tsv", *([reading] if reading else []),
                    "-o", out, "--unknown=" + unknown,
                    "--encoding=utf-8", "--output-encoding=utf-8", text],
                   env=dict(os.environ, KVT=folder + "/"), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    lacking = set()
    with open(unknown, encoding="utf-8") as f:
        for line in f:
            if not line.startswith("#"):
                lacking.add(line.split("\t")[0].lower())
    renderings = {}
    with open(out, encoding="utf-8") as f:
        next(f)
        for line in f:
            fields = line.rstrip("\r\n").split("\t")
            word = fields[2].lower()
            if word not in lacking:
                renderings.setdefault(word, fields[3] if len(fields) > 3 else "")
    return renderings, lacking


def kind(token, in_url, line, capitalised_only):
    if in_url:
        return "URL part"
    if len(token) == 1:
        return "single letter"
    if any(c.isdigit() for c in token) or re.search(r"[a-z][A-Z]", token) or token.isupper():
        return "identifier or acronym"
    if re.search(r"[_.(]" + re.escape(token) + r"|" + re.escape(token) + r"[_(]", line):
        return "identifier or acronym"
    if token[0].isupper() and token.lower() in capitalised_only:
        return "name"
    return "word"


def load_judgements():
    accepted = {}
    with open(os.path.join(HERE, "renderings.tsv"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            word, _, good = line.partition("\t")
            accepted[word] = set("" if r == "-" else r for r in good.split("/"))
    return accepted


def main():
    args = sys.argv[1:]
    top = 270
    if "--top" in args:
        i = args.index("--top")
        top = int(args[i + 1])
        del args[i:i + 2]
    if "--words" in args:
        print("\n".join(commonest(top)))
        return 0
    build = os.path.abspath(args[0] if args else os.path.join(HERE, "..", "..", "build"))
    with tempfile.TemporaryDirectory() as folder:
        seconds = import_dictionary(build, folder)
        peer = peer_seconds()
        print(f"import of the Debian sources: {seconds:.2f} s (best of 3; target 2 s), "
              f"{seconds / peer:.1f} times the time to decode them ({peer:.2f} s)")
        all_renderings = {}
        in_context = {}
        left = collections.Counter()
        left_words = collections.Counter()
        for name, (cls, target) in TARGETS.items():
            path = os.path.join(TEXTS, name)
            renderings, lacking = convert(build, folder, path)
            for w, r in renderings.items():
                all_renderings.setdefault(w, r)
            for w, r in convert(build, folder, path, "")[0].items():
                in_context.setdefault(w, r)
            tokens = list(word_tokens(path))
            lower_seen = {t.lower() for t, _, _ in tokens if not t[0].isupper()}
            capitalised_only = {t.lower() for t, _, _ in tokens} - lower_seen
            found = 0
            words_left = 0
            for token, in_url, line in tokens:
                if token.lower() not in lacking:
                    found += 1
                    continue
                k = kind(token, in_url, line, capitalised_only)
                left[k] += 1
                if k == "word":
                    left_words[token.lower()] += 1
                    words_left += 1
            share = 100 * found / len(tokens)
            ordinary = 100 * found / (found + words_left)
            mark = "ok" if share >= target else "BELOW"
            print(f"{name:22} {cls:12} {found:6} of {len(tokens):6} word tokens found "
                  f"({share:5.1f} %, target {target:.0f} %) {mark}; "
                  f"without names, identifiers, URL parts and letters {ordinary:5.1f} %")
        print("left, by kind: " + ", ".join(f"{k} {n}" for k, n in left.most_common()))
        print("commonest words left: " + ", ".join(f"{w} {n}" for w, n in left_words.most_common(40)))
        accepted = load_judgements()
        words = commonest(top)
        for reading, found_renderings in (("", all_renderings), (" in context", in_context)):
            wrong = []
            for w in words:
                if w not in accepted:
                    print(f"renderings.tsv does not judge {w}", file=sys.stderr)
                    return 1
                r = found_renderings.get(w)
                if (r if r is not None else "=") not in accepted[w]:
                    wrong.append(f"{w} {r if r is not None else '(missing)'}")
            right = len(words) - len(wrong)
            print(f"renderings{reading}: {right} of {len(words)} commonest words read right "
                  f"({100 * right / len(words):.1f} %, target 92 %)")
            print(f"read wrongly{reading}: " + ", ".join(wrong))
    return 0


if __name__ == "__main__":
    sys.exit(main())
