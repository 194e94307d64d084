#!/usr/bin/env python3
"""Remakes texts/ from the Debian packages the texts were taken from.

Downloads r-cran-janeaustenr, developers-reference and debian-reference-en
with apt-get download into a scratch folder (nothing is installed), unpacks
them with dpkg-deb and writes:

  pride-and-prejudice.txt  chapters 1-3 of the novel (the R package's data)
  persuasion.txt           chapters 1-2 of the novel
  beyond-packaging.txt     the chapter "Beyond Packaging" of the developer's
                           manual, its reStructuredText marks removed
  package-management.txt   chapter 2 of the reference manual up to section
                           2.1.8, its tables left out

usage: bench/quality/context/make_texts.py
"""
import gzip
import os
import re
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TEXTS = os.path.join(HERE, "texts")
PACKAGES = ("r-cran-janeaustenr", "developers-reference", "debian-reference-en")


def unpack(folder):
    subprocess.run(["apt-get", "download", *PACKAGES], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    root = os.path.join(folder, "root")
    for name in os.listdir(folder):
        if name.endswith(".deb"):
            subprocess.run(["dpkg-deb", "-x", os.path.join(folder, name), root], check=True)
    return root


def r_character_vectors(rdb):
    """The character vectors of an R lazy-load data base, in the order stored: each object is a
    4-byte length and a zlib stream holding one serialized vector of strings."""
    with open(rdb, "rb") as f:
        data = f.read()
    vectors = []
    pos = 0
    while pos < len(data):
        inflater = zlib.decompressobj()
        blob = inflater.decompress(data[pos + 4:])
        pos = len(data) - len(inflater.unused_data)
        i = blob.find(struct.pack(">I", 16)) + 4  # the STRSXP header, then its length
        (count,) = struct.unpack(">I", blob[i:i + 4])
        i += 4
        strings = []
        for _ in range(count):
            flags, length = struct.unpack(">Ii", blob[i:i + 8])
            assert flags & 0xFF == 9, "a CHARSXP"
            i += 8
            strings.append(blob[i:i + max(length, 0)].decode("utf-8"))
            i += max(length, 0)
        vectors.append(strings)
    return vectors


def chapters(lines, first, last):
    heads = [i for i, line in enumerate(lines) if re.fullmatch(r"(Chapter|CHAPTER) \w+\s*", line)]
    return lines[heads[first - 1]:heads[last]]


def plain_rst(text):
    text = re.sub(r"^ *\.\. (_[^:]+:|code-block:: \w+|\[\d+\])\n\n?", "", text, flags=re.M)
    text = re.sub(r"^([=*\-~^])\1{3,}\n", "", text, flags=re.M)
    text = re.sub(r"`([^`<]+?)\s*<[^>]+>`__?", r"\1", text)
    text = re.sub(r":\w+:`([^`]+)`", r"\1", text)
    text = text.replace("\\ ", "")
    text = re.sub(r"``([^`]+)``", r"\1", text)
    text = re.sub(r"(?<![\w*])\*\*?([^*\n]+)\*\*?", r"\1", text)
    return text


def reference_chapter(path):
    with gzip.open(path, "rt", encoding="utf-8") as f:
        lines = f.read().replace("\u00a0", " ").split("\n")
    start = lines.index("Chapter 2. Debian package management")
    end = lines.index("2.1.8. First response to package management troubles")
    kept = [line for line in lines[start:end] if not re.match(r"\s*(\||\+-)", line)]
    return "\n".join(kept) + "\n"


def write(name, text):
    with open(os.path.join(TEXTS, name), "w", encoding="utf-8") as f:
        f.write(text)


def main():
    os.makedirs(TEXTS, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        root = unpack(folder)
        novels = r_character_vectors(os.path.join(root, "usr/lib/R/site-library/janeaustenr/data/Rdata.rdb"))
        # Stored in the order of their names: emma, mansfieldpark, northangerabbey, persuasion,
        # prideprejudice, sensesensibility.
        write("pride-and-prejudice.txt", "\n".join(chapters(novels[4], 1, 3)).rstrip() + "\n")
        write("persuasion.txt", "\n".join(chapters(novels[3], 1, 2)).rstrip() + "\n")
        with open(os.path.join(root, "usr/share/developers-reference/_sources/beyond-pkging.rst.txt"),
                  encoding="utf-8") as f:
            write("beyond-packaging.txt", plain_rst(f.read()))
        write("package-management.txt",
              reference_chapter(os.path.join(root, "usr/share/debian-reference/debian-reference.en.txt.gz")))


if __name__ == "__main__":
    main()
