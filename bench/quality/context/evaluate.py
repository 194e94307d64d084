#!/usr/bin/env python3
"""How well kvt reads the texts of this folder in context.

Imports the installed Debian sources into a scratch folder with kvtimport,
converts each text of texts/ with `kvt --format=tsv` and prints, for the
tuning part and the held-out part separately:

  words     the share of judged tokens whose rendering reads right in its
            sentence (judged.tsv); of the judged words, the share all of whose
            tokens read right (the headline figure) and the share most of
            whose tokens do
  phrases   the share of the phrases of phrases.tsv glossed as one unit with a
            right rendering (and as one unit at all); of the phrase glosses
            kvt gives, the share that are a judged phrase rendered right, and
            how many of them join a sequence of not_phrases.tsv
  found     the share of word tokens the dictionary finds, per text
  level     the share of word tokens glossed with --level=2000 and without,
            and how many words of rare_words.txt are glossed with it and without

The judged words are the commonest content words over the four texts (each
text weighing the same), as the judgements were written for. Tokens inside an
address, a mail address or a path are not judged. A row of kvt's output whose
word column holds several words (`gave up`) is a phrase gloss; its words are
not judged one by one, they read right when the phrase does.

The glosses given for phrases that no judgement names are printed for the
tuning part only: the held-out part is looked at only to measure.

usage: bench/quality/context/evaluate.py [BUILD_DIR] [--wrong]
  BUILD_DIR  the build folder holding bin/kvtimport and bin/kvt (default: build)
  --wrong    also print the wrongly read tokens of the tuning part
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TEXTS = os.path.join(HERE, "texts")
PARTS = {
    "tuning": ("pride-and-prejudice", "beyond-packaging"),
    "held-out": ("persuasion", "package-management"),
}
TOP = 270
LEVEL = 2000
WORD = re.compile(r"[A-Za-z0-9]+")
# An address, a mail address or a path: a run of non-blanks with a dot, slash
# or at sign between two letters or digits.
ADDRESS = re.compile(r"[^\s\"'()<>,;“”]*[A-Za-z0-9][./@][A-Za-z0-9][^\s\"'()<>,;“”]*")


def word_list(name):
    words = set()
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        for line in f:
            if not line.startswith("#"):
                words.update(line.split())
    return words


def table(name):
    """The rows of a judgement table, comments left out."""
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip() and not line.startswith("#")]


def accepted(renderings):
    return set(renderings.split("/"))


def text_lines(name):
    with open(os.path.join(TEXTS, name + ".txt"), encoding="utf-8") as f:
        return f.read().split("\n")


def line_tokens(line):
    """The word tokens of a line as kvt splits them, each with whether it stands in an address."""
    addresses = [m.span() for m in ADDRESS.finditer(line)]
    for m in WORD.finditer(line):
        if m.group()[0].isalpha():
            yield m.group().lower(), any(a <= m.start() < b for a, b in addresses)


def commonest():
    skip = word_list("function_words.txt") | word_list("names.txt")
    shares = collections.Counter()
    for name in (n for part in PARTS.values() for n in part):
        counts = collections.Counter(t for line in text_lines(name) for t, _ in line_tokens(line))
        total = sum(counts.values())
        for word, n in counts.items():
            shares[word] += n / total
    ranked = sorted(shares.items(), key=lambda kv: (-kv[1], kv[0]))
    return [w for w, _ in ranked if w not in skip and len(w) > 1][:TOP]


def import_dictionary(build, folder):
    subprocess.run([os.path.join(build, "bin", "kvtimport")], env=dict(os.environ, KVT=folder + "/"),
                   check=True, stdout=subprocess.DEVNULL)


def convert(build, folder, name, extra=()):
    """kvt's rows of a text (line, words, rendering, whether its last column marks the word as
    one the reader knows) and the words it lacks, or None with kvt's message when it refuses the
    options."""
    out = os.path.join(folder, name + ".tsv")
    unknown = os.path.join(folder, name + ".unknown")
    for path in (out, unknown):
        if os.path.exists(path):
            os.remove(path)
    run = subprocess.run([os.path.join(build, "bin", "kvt"), "--format=tsv", "-o", out, "--unknown=" + unknown,
                          "--encoding=utf-8", "--output-encoding=utf-8", *extra,
                          os.path.join(TEXTS, name + ".txt")],
                         env=dict(os.environ, KVT=folder + "/"), stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        return None, run.stderr.strip().splitlines()[:1]
    with open(unknown, encoding="utf-8") as f:
        lacking = {line.split("\t")[0].lower() for line in f if not line.startswith("#")}
    rows = []
    with open(out, encoding="utf-8") as f:
        next(f)
        for line in f:
            fields = line.rstrip("\r\n").split("\t")
            words = tuple(w.lower() for w in WORD.findall(fields[2]))
            if words:
                known = len(fields) > 4 and fields[4] != ""
                rows.append((int(fields[0]), words, fields[3] if len(fields) > 3 else "", known))
    return rows, lacking


def placed(rows, lines):
    """kvt's rows, each with whether its first word stands in an address: the rows of a line
    are matched in order with the tokens of that line."""
    by_line = collections.defaultdict(list)
    for row in rows:
        by_line[row[0]].append(row)
    for number, line_rows in sorted(by_line.items()):
        tokens = list(line_tokens(lines[number - 1])) if number <= len(lines) else []
        at = 0
        for row in line_rows:
            hit = next((i for i in range(at, len(tokens)) if tokens[i][0] == row[1][0]), None)
            in_address = hit is not None and tokens[hit][1]
            if hit is not None:
                at = hit + len(row[1])
            yield row, in_address


def reads_right(rendering, good):
    return rendering in good or ("=" in good and rendering == "")


class Judgements:
    def __init__(self):
        self.words = collections.defaultdict(dict)  # (text, word) -> {line or "*": accepted}
        for text, line, word, renderings in table("judged.tsv"):
            self.words[(text, word)][line] = accepted(renderings)
        self.phrases = {(t, int(n), p): accepted(r) for t, n, p, r in table("phrases.tsv")}
        self.not_phrases = {(t, int(n), p) for t, n, p, _ in table("not_phrases.tsv")}

    def word(self, text, line, word):
        judged = self.words.get((text, word))
        if judged is None:
            return None
        return judged.get(str(line), judged.get("*"))


class Tally:
    """The figures of one part."""

    def __init__(self):
        self.tokens = collections.defaultdict(lambda: [0, 0])  # word -> [right, all]
        self.wrong = []
        self.phrases_judged = 0
        self.phrases_united = 0
        self.phrases_right = 0
        self.glosses = 0
        self.glosses_right = 0
        self.glosses_forbidden = 0
        self.unjudged_glosses = []


def judge_text(text, rows, judgements, judged_words, tally):
    lines = text_lines(text)
    glossed = {}
    for (line, words, rendering, _), in_address in placed(rows, lines):
        if len(words) > 1:
            phrase = " ".join(words)
            glossed[(text, line, phrase)] = rendering
            tally.glosses += 1
            good = judgements.phrases.get((text, line, phrase))
            if good is not None and rendering in good:
                tally.glosses_right += 1
            elif good is None:
                tally.unjudged_glosses.append(f"{text}:{line} {phrase} {rendering}")
            if any((text, line, " ".join(words[i:j])) in judgements.not_phrases
                   for i in range(len(words)) for j in range(i + 2, len(words) + 1)):
                tally.glosses_forbidden += 1
            continue
        word = words[0]
        if word not in judged_words or in_address:
            continue
        good = judgements.word(text, line, word)
        if good is None:
            raise SystemExit(f"judged.tsv does not judge {word} in {text}")
        right = reads_right(rendering, good)
        tally.tokens[word][0] += right
        tally.tokens[word][1] += 1
        if not right:
            tally.wrong.append(f"{text}:{line} {word} {rendering or '(none)'}")
    for (t, line, phrase), good in judgements.phrases.items():
        if t != text:
            continue
        tally.phrases_judged += 1
        rendering = glossed.get((t, line, phrase))
        if rendering is not None:
            tally.phrases_united += 1
            tally.phrases_right += rendering in good


def share(part, whole):
    return f"{part} of {whole} ({100 * part / whole if whole else 0:.1f} %)"


def report(name, tally):
    right = sum(r for r, _ in tally.tokens.values())
    total = sum(n for _, n in tally.tokens.values())
    every = sum(1 for r, n in tally.tokens.values() if r == n)
    most = sum(1 for r, n in tally.tokens.values() if 2 * r > n)
    words = len(tally.tokens)
    print(f"{name}: judged tokens read right: {share(right, total)}")
    print(f"{name}: judged words all of whose tokens read right: {share(every, words)} (headline); "
          f"most of whose tokens read right: {share(most, words)}")
    print(f"{name}: judged phrases glossed as one unit with a right rendering: "
          f"{share(tally.phrases_right, tally.phrases_judged)}; as one unit at all: "
          f"{share(tally.phrases_united, tally.phrases_judged)}")
    print(f"{name}: phrase glosses given that are right: {share(tally.glosses_right, tally.glosses)}; "
          f"joining a sequence that is no phrase there: {tally.glosses_forbidden}")


def found_per_text(text, rows, lacking):
    tokens = [t for line in text_lines(text) for t, _ in line_tokens(line)]
    found = sum(1 for t in tokens if t not in lacking)
    print(f"{text}: word tokens found: {share(found, len(tokens))}")


def glossed_tokens(rows, rare):
    """How many word tokens of kvt's rows are glossed (a rendering, and not marked as known), of
    how many, and the rare words some token of which is not."""
    glossed = total = 0
    bare = set()
    for _, words, rendering, known in rows:
        words = [w for w in words if w[0].isalpha()]
        gloss = bool(rendering) and not known
        total += len(words)
        glossed += len(words) if gloss else 0
        if len(words) == 1 and words[0] in rare and not gloss:
            bare.add(words[0])
    return glossed, total, bare


def level_figures(build, folder, name, plain_rows):
    """The share of word tokens glossed with --level and without, and the rare words of the part
    glossed with and without it; without only when kvt refuses the option."""
    rare = word_list("rare_words.txt")
    present = {t for text in PARTS[name] for line in text_lines(text) for t, _ in line_tokens(line)} & rare
    plain = glossed_part(PARTS[name], plain_rows, rare)
    leveled_rows = {}
    for text in PARTS[name]:
        rows, message = convert(build, folder, text, (f"--level={LEVEL}",))
        if rows is None:
            print(f"{name}: --level={LEVEL} not measured, kvt refuses it: {' '.join(message)}")
            if present:
                print(f"{name}: rare words glossed without a level: {share(len(present - plain[2]), len(present))}")
            return
        leveled_rows[text] = rows
    leveled = glossed_part(PARTS[name], leveled_rows, rare)
    print(f"{name}: word tokens glossed with --level={LEVEL}: {share(leveled[0], leveled[1])}; "
          f"without: {share(plain[0], plain[1])}")
    if present:
        lost = leveled[2] - plain[2]
        print(f"{name}: rare words glossed with --level={LEVEL}: {share(len(present - leveled[2]), len(present))}; "
              f"without: {share(len(present - plain[2]), len(present))}"
              + (f"; lost by the level: {', '.join(sorted(lost))}" if lost else ""))


def glossed_part(texts, rows_of, rare):
    glossed = total = 0
    bare = set()
    for text in texts:
        g, t, b = glossed_tokens(rows_of[text], rare)
        glossed, total, bare = glossed + g, total + t, bare | b
    return glossed, total, bare


def main():
    args = sys.argv[1:]
    show_wrong = "--wrong" in args
    args = [a for a in args if a != "--wrong"]
    build = os.path.abspath(args[0] if args else os.path.join(HERE, "..", "..", "..", "build"))
    judgements = Judgements()
    judged_words = set(commonest())
    with tempfile.TemporaryDirectory() as folder:
        import_dictionary(build, folder)
        for name, texts in PARTS.items():
            tally = Tally()
            plain_rows = {}
            for text in texts:
                rows, lacking = convert(build, folder, text)
                if rows is None:
                    raise SystemExit(f"kvt fails on {text}: {' '.join(lacking)}")
                plain_rows[text] = rows
                found_per_text(text, rows, lacking)
                judge_text(text, rows, judgements, judged_words, tally)
            report(name, tally)
            if name == "tuning":
                if tally.unjudged_glosses:
                    print("tuning: phrase glosses no judgement names (for review): "
                          + "; ".join(tally.unjudged_glosses))
                if show_wrong:
                    print("tuning: read wrongly: " + "; ".join(tally.wrong))
            elif tally.unjudged_glosses:
                print(f"{name}: phrase glosses no judgement names: {len(tally.unjudged_glosses)} (not shown)")
            level_figures(build, folder, name, plain_rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
