"""Texts, a dictionary and kvt's plain run over them: what every engine's
outputs are compared with, byte for byte."""
import os
import random
import subprocess

WORDS = ["the", "baker", "opens", "his", "shop", "before", "sun", "comes", "up", "morning",
         "streets", "are", "almost", "empty", "gnome", "s", "book", "tab"]


def _dictionary():
    lines = []
    for letter in "abcdefghijklmnopqrstuvwxyz":
        lines.append(letter.upper() + "=")
        lines += [f"{w}:{w.upper()}\u8a9e" for w in WORDS if w[0] == letter]
    return "".join(line + "\r\n" for line in lines).encode("cp932")


def _text(rng, lines):
    """English-like lines with the kinds of bytes kvt treats apart: tabs,
    capitals, unknown words, CR LF and LF line ends."""
    out = []
    for _ in range(lines):
        words = [rng.choice(WORDS + ["zyx", "Quux42"]) for _ in range(rng.randint(0, 12))]
        words = [w.capitalize() if rng.random() < 0.2 else w for w in words]
        out.append("\t".join(words[:2]) + " " + " ".join(words[2:]) + rng.choice(["", ".", ","]))
    return "".join(line + rng.choice(["\n", "\r\n"]) for line in out).encode()


class Corpus:
    """count texts under ROOT/texts (relative paths, one base name each, one
    with a space, a UTF-8 one, an empty one, one behind a Ctrl-Z), the
    dictionary in ROOT/dic/ and kvt's outputs of one plain call in ROOT/plain."""

    def __init__(self, root, kvt, kvtidx, count=24, lines=40):
        self.root, self.kvt = root, kvt
        self.dic = os.path.join(root, "dic") + "/"
        os.makedirs(self.dic)
        with open(self.dic + "KVT.DIC", "wb") as f:
            f.write(_dictionary())
        subprocess.run([kvtidx], env=self.env(), check=True, capture_output=True)
        rng = random.Random(11)
        texts = {f"texts/{n % 3}/t{n:03}.txt": _text(rng, rng.randint(1, lines)) for n in range(count)}
        texts["texts/0/with space.txt"] = b"The baker\topens up.\r\n"
        texts["texts/1/utf8.txt"] = "GNOME\u2019s \u201cbook\u201d \u2014 the sun\n".encode()
        texts["texts/2/empty.txt"] = b""
        texts["texts/2/ctrlz.txt"] = b"the shop\r\n\x1athe sun\r\n"
        for name, data in texts.items():
            os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(root, name), "wb") as f:
                f.write(data)
        self.names = sorted(texts)
        self.expected = self.convert_plainly()

    def env(self, **more):
        return dict(os.environ, LC_ALL="C", KVT=self.dic, **more)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def convert_plainly(self):
        plain = self.path("plain")
        os.mkdir(plain)
        r = subprocess.run([self.kvt, "-o", "plain/", "--", *self.names], cwd=self.root,
                           env=self.env(), capture_output=True)
        assert r.returncode == 0, r.stderr
        return outputs(plain)


def outputs(folder):
    """Every file in folder (not below it) with its bytes."""
    found = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                found[name] = f.read()
    return found
