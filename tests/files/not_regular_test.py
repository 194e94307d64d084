#!/usr/bin/env python3
"""kvt, kvtidx and kvtimport when a FIFO, a folder, a device or a file too
large to read stands in the place of KVT.DIC, KVT.IDX or the import record:
each ends at once, and says which file and what stands there.

usage: not_regular_test.py KVT KVTIDX KVTIMPORT
"""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from dictd_fixture import write_dictd  # noqa: E402

KVT = KVTIDX = KVTIMPORT = None

HEADERS = [chr(c) + "=" for c in range(ord("A"), ord("Z") + 1)]
DICTIONARY = "".join(h + "\r\n" for h in HEADERS).encode("ascii")

# 5 GiB, more than the index's numbers can record; sparse, so it costs no disk.
OVERSIZED = 5 << 30


def fifo(path):
    os.mkfifo(path)


def folder(path):
    os.mkdir(path)


def device(path):
    os.symlink("/dev/null", path)


def oversized(path):
    with open(path, "wb") as f:
        f.truncate(OVERSIZED)


class NotRegularTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name + "/"
        self.env = dict(os.environ, KVT=self.dir, LC_ALL="C")
        self.database = write_dictd(self.dir + "words", [("00databaseinfo", "test\n"),
                                                         ("book", "book <n>\n本\nbound\n")])
        with open(self.dir + "text.txt", "wb") as f:
            f.write(b"a book\r\n")

    def tearDown(self):
        self.tmp.cleanup()

    def fresh(self, name, make):
        """The dictionary and its index in place, then make(path) for the file name."""
        for entry in ("KVT.DIC", "KVT.IDX", "KVT.DIC.imported", "KVT.TBL"):
            path = self.dir + entry
            if os.path.isdir(path) and not os.path.islink(path):
                os.rmdir(path)
            elif os.path.lexists(path):
                os.remove(path)
        with open(self.dir + "KVT.DIC", "wb") as f:
            f.write(DICTIONARY)
        self.assertEqual(self.run_prog([KVTIDX]).returncode, 0)
        if os.path.exists(self.dir + name):
            os.remove(self.dir + name)
        make(self.dir + name)

    def run_prog(self, args):
        return subprocess.run(args, cwd=self.dir, env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=20)

    def test_each_program_refuses_at_once_naming_the_file(self):
        programs = {
            "kvt": [KVT, "-o", "-", "text.txt"],
            "kvtidx": [KVTIDX],
            "kvtidx --check": [KVTIDX, "--check"],
            "kvtimport": [KVTIMPORT, "--no-forms", "words.index"],
        }
        makes = {"a FIFO": (fifo, "it is a FIFO"), "a folder": (folder, "it is a folder"),
                 "a device": (device, "it is a device"),
                 "an oversized file": (oversized, f"{OVERSIZED} bytes, more than")}
        # (file, program): the status it ends with; those not named do not
        # read the file (kvtidx and kvtimport write a new index over anything
        # but a folder, and only kvtimport reads the record).
        cases = [("KVT.DIC", p, 1) for p in programs] + [
            ("KVT.IDX", "kvt", 1), ("KVT.IDX", "kvtidx --check", 1),
            ("KVT.DIC.imported", "kvtimport", 1)]
        for name, program, status in cases:
            for what, (make, cause) in makes.items():
                if name == "KVT.IDX" and make is oversized:
                    cause = f"{OVERSIZED} bytes, more than an index of 27 numbers needs"
                with self.subTest(file=name, program=program, what=what):
                    self.fresh(name, make)
                    r = self.run_prog(programs[program])
                    self.assertEqual(r.returncode, status, r.stderr)
                    said = (r.stdout + r.stderr).decode("cp932", "replace")
                    self.assertIn(f"{self.dir}{name}", said)
                    self.assertIn(cause, said)


if __name__ == "__main__":
    KVT, KVTIDX, KVTIMPORT = sys.argv[1], sys.argv[2], sys.argv[3]
    unittest.main(argv=sys.argv[:1])
