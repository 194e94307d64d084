#!/usr/bin/env python3
"""The dictionary's lock between programs: kvtidx beside a writer that
replaces KVT.DIC (as kvtimport does) and beside kvtimport itself.

usage: lock_protocol_test.py KVTIDX KVTIMPORT
"""
import fcntl
import os
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from dictd_fixture import write_dictd  # noqa: E402
from proc_locks import wait_for_waiter  # noqa: E402

KVTIDX = KVTIMPORT = None

HEADERS = [chr(c) + "=" for c in range(ord("A"), ord("Z") + 1)]


def dos(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp932")


class LockProtocolTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name + "/"
        self.env = dict(os.environ, KVT=self.dir, LC_ALL="C")
        self.dic = self.dir + "KVT.DIC"
        self.idx = self.dir + "KVT.IDX"

    def tearDown(self):
        self.tmp.cleanup()

    def kvtidx(self, *args):
        return subprocess.run([KVTIDX, *args], env=self.env, capture_output=True, timeout=30)

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def test_kvtidx_waits_and_indexes_the_file_that_replaced_the_locked_one(self):
        with open(self.dic, "wb") as f:
            f.write(dos(HEADERS))
        new = dos(["A=", "apple:x", "ant:y"] + HEADERS[1:])
        with open(self.dic, "rb") as old:
            fcntl.flock(old, fcntl.LOCK_EX)
            run = subprocess.Popen([KVTIDX], env=self.env, stdout=subprocess.DEVNULL)
            self.assertTrue(wait_for_waiter(self.dic, run.pid), "kvtidx did not wait for the lock")
            self.assertIsNone(run.poll(), "kvtidx did not wait for the lock")
            self.assertFalse(os.path.exists(self.idx))
            # The writer puts its new file in place while it holds the old one's lock.
            with open(self.dic + ".new", "wb") as f:
                f.write(new)
            os.rename(self.dic + ".new", self.dic)
        self.assertEqual(run.wait(timeout=30), 0)
        slots = self.read(self.idx).split()
        self.assertEqual(int(slots[1]), new.index(b"B=\r\n") + 4)
        self.assertEqual(int(slots[26]), len(new))

    def test_kvtidx_beside_kvtimport_never_leaves_a_stale_index(self):
        entries = [("00databaseinfo", "test data\n")]
        for i in range(3000):
            word = "w" + "".join(chr(ord("a") + int(d)) for d in str(i))
            entries.append((word, f"{word} <n>\n単語{i}\nword\n"))
        database = write_dictd(self.dir + "words", entries)
        with open(self.dic, "wb") as f:
            f.write(dos(HEADERS))
        self.assertEqual(self.kvtidx().returncode, 0)
        failures = []

        def loop(cmd):
            for _ in range(15):
                r = subprocess.run(cmd, env=self.env, capture_output=True, timeout=60)
                if r.returncode != 0:
                    failures.append((cmd, r.stderr))

        threads = [threading.Thread(target=loop, args=(c,)) for c in
                   ([KVTIDX], [KVTIMPORT, "--no-forms", database])]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(failures, [])
        left = self.read(self.idx)
        self.assertEqual(self.kvtidx().returncode, 0)
        self.assertEqual(left, self.read(self.idx), "the index left behind was stale")


if __name__ == "__main__":
    KVTIDX, KVTIMPORT = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
