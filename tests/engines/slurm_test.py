#!/usr/bin/env python3
"""The Slurm batch script examples/kvt-slurm.sh: its chunks of the list, then
a job array on a one-node cluster started here (munged, slurmctld and slurmd
on localhost). The outputs are compared byte for byte with one plain kvt
call over the same texts.

    slurm_test.py KVT KVTIDX Chunks|Cluster
The cluster needs root and Debian's slurm-wlm and munge; without them it is
skipped with exit status 77."""
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

import cluster
from corpus import Corpus, outputs

KVT = KVTIDX = None
HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "examples", "kvt-slurm.sh")


class Texts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.corpus = Corpus(os.path.join(cls.dir.name, "work"), KVT, KVTIDX)
        cls.list = cls.corpus.path("files.txt")
        # Absolute paths and relative ones, an empty line, LF and CR LF line ends.
        with open(cls.list, "w", newline="") as f:
            for n, name in enumerate(cls.corpus.names):
                f.write((cls.corpus.path(name) if n % 2 else name) + ("\r\n" if n % 3 else "\n\n"))

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def setUp(self):
        self.out = self.corpus.path("out")

    def tearDown(self):
        shutil.rmtree(self.out, ignore_errors=True)


class ChunksTest(Texts):
    """The script run by hand as each task of an array would run it."""

    def run_task(self, task_id, count, first=0, step=1):
        env = self.corpus.env(KVT_PROGRAM=KVT, SLURM_ARRAY_TASK_ID=str(task_id),
                              SLURM_ARRAY_TASK_COUNT=str(count), SLURM_ARRAY_TASK_MIN=str(first),
                              SLURM_ARRAY_TASK_STEP=str(step))
        return subprocess.run([SCRIPT, self.list, "out"], cwd=self.corpus.root, env=env,
                              capture_output=True)

    def test_every_text_in_exactly_one_chunk(self):
        total = len(self.corpus.names)
        cases = [("one task", 0, 1, 1), ("tasks that do not divide the list", 0, 7, 1),
                 ("as many tasks as texts", 0, total, 1), ("more tasks than texts", 0, total + 5, 1),
                 ("an array from 10 in steps of 3", 10, 4, 3)]
        for name, first, count, step in cases:
            with self.subTest(name):
                runs = [self.run_task(first + k * step, count, first, step) for k in range(count)]
                self.assertEqual([r.returncode for r in runs], [0] * count)
                logs = b"".join(r.stdout for r in runs)
                self.assertEqual(outputs(self.out), self.corpus.expected)
                for text in self.corpus.names:
                    self.assertEqual(logs.count(os.path.basename(text).encode() + b" ("), 1, text)
                shutil.rmtree(self.out)

    def test_a_task_off_the_range_converts_nothing(self):
        for name, task_id in [("between two steps", 12), ("behind the last", 19),
                              ("before the first", 7)]:
            with self.subTest(name):
                r = self.run_task(task_id, count=3, first=10, step=3)
                self.assertEqual(r.returncode, 1)
                self.assertIn(b"give the array as a range", r.stderr)
                self.assertFalse(os.path.exists(self.out))

    def test_a_task_number_that_is_none_converts_nothing(self):
        cases = [("a negative task id", dict(task_id=-1, count=3), b"SLURM_ARRAY_TASK_ID is \"-1\""),
                 ("no tasks", dict(task_id=0, count=0), b"SLURM_ARRAY_TASK_COUNT is \"0\""),
                 ("a step of 0", dict(task_id=0, count=2, step=0), b"SLURM_ARRAY_TASK_STEP is \"0\""),
                 ("a task id that is no number", dict(task_id="x", count=2),
                  b"SLURM_ARRAY_TASK_ID is \"x\"")]
        for name, task, message in cases:
            with self.subTest(name):
                r = self.run_task(**task)
                self.assertEqual(r.returncode, 1)
                self.assertIn(message, r.stderr)
                self.assertIn(b"a whole number", r.stderr)
                self.assertFalse(os.path.exists(self.out))

    def test_a_list_that_cannot_be_read_fails_the_task(self):
        os.makedirs(self.corpus.path("folder"), exist_ok=True)
        r = subprocess.run([SCRIPT, "folder", "out"], cwd=self.corpus.root,
                           env=self.corpus.env(KVT_PROGRAM=KVT), capture_output=True)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"kvt-slurm.sh: cannot read the list folder\n", r.stderr)
        self.assertFalse(os.path.exists(self.out))

    def test_options_reach_kvt_and_a_failure_fails_the_task(self):
        env = self.corpus.env(KVT_PROGRAM=KVT, KVT_OPTIONS="--format=tsv --stats")
        with open(self.corpus.path("bad.txt"), "w") as f:
            f.write(f"{self.corpus.names[0]}\nmissing.txt\n")
        r = subprocess.run([SCRIPT, "bad.txt", "out"], cwd=self.corpus.root, env=env,
                           capture_output=True)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"missing.txt", r.stderr)
        self.assertEqual(list(outputs(self.out)), ["t000.tsv"])
        r = subprocess.run([SCRIPT, "no-list.txt"], cwd=self.corpus.root, env=env,
                           capture_output=True)
        self.assertEqual((r.returncode, r.stderr), (1, b"kvt-slurm.sh: cannot read the list no-list.txt\n"))


class ClusterTest(Texts):
    def test_job_array_converts_the_list(self):
        folder = os.path.join(self.dir.name, "cluster")
        os.mkdir(folder)
        with cluster.one_node_cluster(folder, cpus=2) as env:
            env.update(self.corpus.env(), KVT_PROGRAM=KVT)
            try:
                cluster.run_job(["--array=0-3", f"--chdir={self.corpus.root}",
                                 f"--output={folder}/task-%a.log", SCRIPT, "files.txt", "out"], env)
            finally:
                if not os.path.isdir(self.out):
                    self.fail(f"no outputs\n{cluster.logs(folder)}")
            self.assertEqual(outputs(self.out), self.corpus.expected)
            for k in range(4):  # each task took its own chunk
                log = pathlib.Path(folder, f"task-{k}.log").read_bytes()
                self.assertIn(f"task {k} of 4: texts".encode(), log)


if __name__ == "__main__":
    KVT, KVTIDX = (os.path.abspath(p) for p in sys.argv[1:3])
    which = sys.argv[3]
    if which == "Cluster" and cluster.missing():
        print(f"SKIPPED: the one-node Slurm cluster test: {cluster.missing()}")
        sys.exit(77)
    # A test killed by its time limit still stops its daemons.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by SIGTERM"))
    unittest.main(argv=sys.argv[:1] + [f"{which}Test"], verbosity=2)
