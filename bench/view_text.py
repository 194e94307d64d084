#!/usr/bin/env python3
"""The viewer benchmarks' dictionary, and their text:

    bench/view_text.py DICTIONARY [TEXT MEGABYTES]

DICTIONARY knows every word of the text but the rare "zyzzyva"; TEXT is MEGABYTES of random
English-like lines (10 MB of them, repeated), "zyzzyva" in one line of every 20,000 and a tab in
"tab stop", so that Tab and a search for "zyzzyva" go 20,000 lines at a time.
"""
import random
import sys

WORDS = """the of and to in is was that for it with as his on be at by had not are but from or have an
they which one you were all we her she there would their will when who him been has more if no out
do so can what up said about other into than its time only could new them man some these then two
first may any like now my such make over our even most me state after also made many did must
before back see through way where get much go well your know should down work year because come
people just say each those take day good how long tab stop world dictionary viewer screen""".split()


def write_dictionary(path):
    words = sorted(set(WORDS) | {"a"})
    raw = b""
    for letter in "ABCDEFGHIJKLMNOPQRSTUVWXYZ":
        raw += letter.encode() + b"=\r\n"
        # A gloss of three double-byte characters (あいう), wider than many words.
        raw += b"".join(w.encode() + b":\x82\xa0\x82\xa2\x82\xa4\r\n" for w in words if w[0] == letter.lower())
    with open(path, "wb") as f:
        f.write(raw)


def write_text(path, megabytes):
    random.seed(7)
    words = list(WORDS)
    words[words.index("tab")] = "tab\tstop"
    lines, size = [], 0
    while size < min(megabytes, 10) * 1000 * 1000:
        line = " ".join(random.choice(words) for _ in range(random.randint(3, 14))).capitalize() + ".\n"
        if (len(lines) + 1) % 20000 == 0:
            line = "A zyzzyva " + line
        lines.append(line)
        size += len(line)
    chunk = "".join(lines).encode()
    with open(path, "wb") as f:
        for _ in range(max(1, megabytes // 10)):
            f.write(chunk)


if __name__ == "__main__":
    write_dictionary(sys.argv[1])
    if len(sys.argv) > 2:
        write_text(sys.argv[2], int(sys.argv[3]))
