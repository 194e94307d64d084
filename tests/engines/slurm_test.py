#!/usr/bin/env python3
"""The Slurm batch script examples/kvt-slurm.sh: its chunks of the list, then
a job array on a one-node cluster started here (munged, slurmctld and slurmd
on localhost). The outputs are compared byte for byte with one plain kvt
call over the same texts.

    slurm_test.py KVT KVTIDX Chunks|Cluster
The cluster needs root and Debian's slurm-wlm and munge; without them it is
skipped with exit status 77."""
import contextlib
import ctypes
import os
import pathlib
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from corpus import Corpus, outputs

KVT = KVTIDX = None
HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "examples", "kvt-slurm.sh")
CLUSTER_PROGRAMS = ("munged", "mungekey", "slurmctld", "slurmd", "sbatch", "sinfo")


class Texts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.corpus = Corpus(os.path.join(cls.dir.name, "work"), KVT, KVTIDX)
        cls.list = cls.corpus.path("files.txt")
        with open(cls.list, "w") as f:  # absolute paths and relative ones, an empty line
            for n, name in enumerate(cls.corpus.names):
                f.write((cls.corpus.path(name) if n % 2 else name) + "\n" + ("\n" if n == 3 else ""))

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
        r = subprocess.run([SCRIPT, self.list, "out"], cwd=self.corpus.root, env=env,
                           capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout

    def test_every_text_in_exactly_one_chunk(self):
        total = len(self.corpus.names)
        cases = [("one task", 0, 1, 1), ("tasks that do not divide the list", 0, 7, 1),
                 ("as many tasks as texts", 0, total, 1), ("more tasks than texts", 0, total + 5, 1),
                 ("an array from 10 in steps of 3", 10, 4, 3)]
        for name, first, count, step in cases:
            with self.subTest(name):
                logs = b"".join(self.run_task(first + k * step, count, first, step)
                                for k in range(count))
                self.assertEqual(outputs(self.out), self.corpus.expected)
                for text in self.corpus.names:
                    self.assertEqual(logs.count(os.path.basename(text).encode() + b" ("), 1, text)
                shutil.rmtree(self.out)

    def test_options_reach_kvt_and_a_failure_fails_the_task(self):
        env = self.corpus.env(KVT_PROGRAM=KVT, KVT_OPTIONS="--format=tsv --stats")
        with open(self.corpus.path("bad.txt"), "w") as f:
            f.write(f"{self.corpus.names[0]}\nmissing.txt\n")
        r = subprocess.run([SCRIPT, "bad.txt", "out"], cwd=self.corpus.root, env=env,
                           capture_output=True)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"missing.txt", r.stderr)
        self.assertEqual(list(outputs(self.out)), ["t000.tsv"])


def die_with_parent():
    """Run in a daemon's child before exec: the kernel kills the daemon when
    this test ends, even when it is killed itself."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Daemons(contextlib.ExitStack):
    """Daemons started in the foreground; each is stopped by its process id
    when the block ends, however it ends."""

    def start(self, args, log):
        out = self.enter_context(open(log, "ab"))
        proc = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, preexec_fn=die_with_parent)
        self.callback(self.stop, proc)
        return proc

    @staticmethod
    def stop(proc):
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()


def slurm_conf(folder, host, cpus):
    lines = {
        "ClusterName": "kvttest", "SlurmctldHost": f"{host}(127.0.0.1)",
        "SlurmctldPort": free_port(), "SlurmdPort": free_port(),
        "SlurmUser": "root", "SlurmdUser": "root",
        "AuthType": "auth/munge", "CredType": "cred/munge",
        "AuthInfo": f"socket={folder}/munge.socket",
        "ProctrackType": "proctrack/linuxproc", "TaskPlugin": "task/none",
        "SelectType": "select/cons_tres", "SelectTypeParameters": "CR_CPU",
        "SlurmdParameters": "config_overrides", "ReturnToService": 2, "MpiDefault": "none",
        "JobAcctGatherType": "jobacct_gather/none", "AccountingStorageType": "accounting_storage/none",
        "SchedulerType": "sched/builtin", "MailProg": "/bin/true",
        "StateSaveLocation": f"{folder}/state", "SlurmdSpoolDir": f"{folder}/spool",
        "SlurmctldPidFile": f"{folder}/slurmctld.pid", "SlurmdPidFile": f"{folder}/slurmd.pid",
        "SlurmctldLogFile": f"{folder}/slurmctld.log", "SlurmdLogFile": f"{folder}/slurmd.log",
    }
    text = "".join(f"{k}={v}\n" for k, v in lines.items())
    text += f"NodeName={host} NodeAddr=127.0.0.1 CPUs={cpus} State=UNKNOWN\n"
    text += f"PartitionName=kvt Nodes={host} Default=YES MaxTime=10 State=UP\n"
    path = os.path.join(folder, "slurm.conf")
    with open(path, "w") as f:
        f.write(text)
    return path


class ClusterTest(Texts):
    def setUp(self):
        super().setUp()
        self.folder = os.path.join(self.dir.name, "cluster")
        for sub in ("", "state", "spool"):
            os.makedirs(os.path.join(self.folder, sub), exist_ok=True)

    def wait_until(self, what, ready, seconds=30):
        deadline = time.monotonic() + seconds
        while not ready():
            if time.monotonic() > deadline:
                self.fail(f"{what}\n{self.logs()}")
            time.sleep(0.2)

    def logs(self):
        """The end of every log, for a failure's message."""
        return "".join(f"--- {name}\n" + pathlib.Path(self.folder, name).read_text(errors="replace")[-1500:]
                       for name in sorted(os.listdir(self.folder)) if name.endswith(".log"))

    def test_job_array_converts_the_list(self):
        f = self.folder
        host = socket.gethostname().split(".")[0]
        conf = slurm_conf(f, host, cpus=2)
        env = self.corpus.env(SLURM_CONF=conf, KVT_PROGRAM=KVT)
        subprocess.run(["mungekey", "--create", "--keyfile", f"{f}/munge.key"], check=True)
        with Daemons() as daemons:
            daemons.start(["munged", "--foreground", "--force", f"--socket={f}/munge.socket",
                           f"--key-file={f}/munge.key", f"--pid-file={f}/munged.pid",
                           f"--seed-file={f}/munged.seed", f"--log-file={f}/munged.log"],
                          f"{f}/munged.out.log")
            self.wait_until("munged did not start", lambda: os.path.exists(f"{f}/munge.socket"))
            daemons.start(["slurmctld", "-D", "-i", "-f", conf], f"{f}/slurmctld.out.log")
            daemons.start(["slurmd", "-D", "-f", conf], f"{f}/slurmd.out.log")
            self.wait_until("the node did not come up", lambda: subprocess.run(
                ["sinfo", "-h", "-o", "%t"], env=env, capture_output=True).stdout.strip() == b"idle")
            r = subprocess.run(["sbatch", "--wait", "--array=0-3", f"--chdir={self.corpus.root}",
                                f"--output={f}/task-%a.log", SCRIPT, "files.txt", "out"],
                               env=env, capture_output=True, timeout=60)
            if not os.path.isdir(self.out):
                self.fail(f"no outputs: {r.stderr.decode(errors='replace')}\n{self.logs()}")
            self.assertEqual(outputs(self.out), self.corpus.expected)
            tasks = sorted(name for name in os.listdir(f) if name.startswith("task-"))
            self.assertEqual(tasks, [f"task-{k}.log" for k in range(4)])


def cluster_missing():
    if os.geteuid() != 0:
        return "it needs root"
    missing = [p for p in CLUSTER_PROGRAMS if not shutil.which(p)]
    return f"{' '.join(missing)} missing (Debian slurm-wlm, munge)" if missing else None


if __name__ == "__main__":
    KVT, KVTIDX = (os.path.abspath(p) for p in sys.argv[1:3])
    which = sys.argv[3]
    if which == "Cluster" and cluster_missing():
        print(f"SKIPPED: the one-node Slurm cluster test: {cluster_missing()}")
        sys.exit(77)
    # A test killed by its time limit still stops its daemons.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by SIGTERM"))
    unittest.main(argv=sys.argv[:1] + [f"{which}Test"], verbosity=2)
