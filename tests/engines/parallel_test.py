#!/usr/bin/env python3
"""kvt driven by GNU parallel, on this machine and over ssh (local_ssh.sh
stands in for the network): every output byte for byte as one plain kvt call
writes it.

    parallel_test.py KVT KVTIDX"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from corpus import Corpus, outputs

KVT = KVTIDX = None
LOCAL_SSH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "local_ssh.sh")
HOSTS = ("alpha", "beta")


class ParallelTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.corpus = Corpus(os.path.join(cls.dir.name, "work"), KVT, KVTIDX)
        cls.list = cls.corpus.path("files.txt")
        with open(cls.list, "w") as f:
            f.write("".join(name + "\n" for name in cls.corpus.names))

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def setUp(self):
        self.hosts = os.path.join(self.dir.name, "hosts")
        os.mkdir(self.hosts)
        self.out = self.corpus.path("out")
        os.mkdir(self.out)

    def tearDown(self):
        shutil.rmtree(self.hosts)
        shutil.rmtree(self.out)

    def parallel(self, args, **kw):
        # rsync 3.2.4 and later quote a returned file's name once more than
        # GNU parallel expects; --old-args brings back names with spaces.
        env = self.corpus.env(LOCAL_SSH_ROOT=self.hosts, PARALLEL_RSYNC_OPTS="-rlDzR --old-args")
        return subprocess.run(["parallel", "--will-cite", *args], cwd=self.corpus.root, env=env,
                              capture_output=True, timeout=120, **kw)

    def remote(self, *hosts):
        return ["--ssh", LOCAL_SSH, "-S", ",".join(f"1/{h}" for h in hosts), "--env", "KVT"]

    def test_many_texts_on_this_machine(self):
        to_out = [KVT, "-o", "out/", "--"]
        cases = [("one text per call", ["-j4", *to_out, "{}"]),
                 ("as many texts per call as fit", ["-X", "-j4", *to_out]),
                 ("five texts per call", ["-N5", "-j4", *to_out])]
        for name, args in cases:
            with self.subTest(name):
                r = self.parallel([*args, "::::", self.list])
                self.assertEqual(r.returncode, 0, r.stderr[-500:])
                self.assertEqual(outputs(self.out), self.corpus.expected)
                for output in os.listdir(self.out):
                    os.remove(os.path.join(self.out, output))

    def test_a_failing_text_leaves_the_others_converted(self):
        names = list(self.corpus.names)
        names.insert(7, "missing.txt")
        r = self.parallel(["-N5", KVT, "-o", "out/", "--", ":::", *names])
        self.assertNotEqual(r.returncode, 0)
        self.assertIn(b"missing.txt", r.stderr)
        self.assertEqual(outputs(self.out), self.corpus.expected)

    def test_texts_sent_to_hosts_and_outputs_returned(self):
        r = self.parallel([*self.remote(*HOSTS), "-N4", "--transferfile", "{}", "--return", "{/.}.jap",
                           "--cleanup", KVT, "{}", "::::", self.list])
        self.assertEqual(r.returncode, 0, r.stderr[-500:])
        returned = {k: v for k, v in outputs(self.corpus.root).items() if k.endswith(".jap")}
        for name in returned:
            os.remove(self.corpus.path(name))
        self.assertEqual(returned, self.corpus.expected)
        with open(os.path.join(self.hosts, "calls")) as f:
            self.assertEqual(set(f.read().split()), set(HOSTS))
        for host in HOSTS:  # --cleanup left nothing behind on the hosts
            left = [os.path.join(d, f) for d, _, files in os.walk(os.path.join(self.hosts, host))
                    for f in files]
            self.assertEqual(left, [], host)

    def test_one_large_text_in_pieces(self):
        text = b"".join(self.corpus.read(name) for name in self.corpus.names
                        if name.endswith("0.txt") or "t00" in name) * 40
        self.assertGreater(len(text), 10 * 30_000)
        with open(self.corpus.path("big.txt"), "wb") as f:
            f.write(text)
        whole = subprocess.run([KVT, "-"], input=text, env=self.corpus.env(), capture_output=True)
        self.assertEqual(whole.returncode, 0, whole.stderr)
        pieces = ["--keep-order", "--block", "30k", KVT, "-"]
        cases = [("read by parallel", ["--pipe", *pieces], text),
                 ("read by each job", ["--pipepart", "-a", "big.txt", *pieces], b""),
                 ("over two hosts", [*self.remote(*HOSTS), "--pipe", *pieces], text)]
        for name, args, stdin in cases:
            with self.subTest(name):
                r = self.parallel(args, input=stdin)
                self.assertEqual(r.returncode, 0, r.stderr[-500:])
                self.assertEqual(r.stdout, whole.stdout)

if __name__ == "__main__":
    KVT, KVTIDX = (os.path.abspath(p) for p in sys.argv[1:3])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
