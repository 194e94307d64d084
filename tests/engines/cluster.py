"""A one-node Slurm cluster on localhost for the tests and benchmarks:
munged, slurmctld and slurmd with their configuration, key, state and logs
in one folder, every daemon stopped by its process id however the block ends."""
import contextlib
import ctypes
import os
import pathlib
import shutil
import signal
import socket
import subprocess
import time

PROGRAMS = ("munged", "mungekey", "slurmctld", "slurmd", "sbatch", "sinfo", "squeue", "scancel")


def missing():
    """Why no cluster can start here, or None."""
    if os.geteuid() != 0:
        return "it needs root"
    absent = [p for p in PROGRAMS if not shutil.which(p)]
    return f"{' '.join(absent)} missing (Debian slurm-wlm, munge)" if absent else None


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


def logs(folder):
    """The end of every log in folder, for a failure's message."""
    return "".join(f"--- {name}\n" + pathlib.Path(folder, name).read_text(errors="replace")[-1500:]
                   for name in sorted(os.listdir(folder)) if name.endswith(".log"))


def wait_until(what, ready, folder, seconds=30):
    deadline = time.monotonic() + seconds
    while not ready():
        if time.monotonic() > deadline:
            raise RuntimeError(f"{what}\n{logs(folder)}")
        time.sleep(0.2)


@contextlib.contextmanager
def one_node_cluster(folder, cpus):
    """Yields the environment (SLURM_CONF) in which sbatch reaches the cluster,
    once its node is idle."""
    for sub in ("state", "spool"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    f = folder
    host = socket.gethostname().split(".")[0]
    conf = slurm_conf(f, host, cpus)
    env = dict(os.environ, SLURM_CONF=conf)
    subprocess.run(["mungekey", "--create", "--keyfile", f"{f}/munge.key"], check=True)
    with Daemons() as daemons:
        daemons.start(["munged", "--foreground", "--force", f"--socket={f}/munge.socket",
                       f"--key-file={f}/munge.key", f"--pid-file={f}/munged.pid",
                       f"--seed-file={f}/munged.seed", f"--log-file={f}/munged.log"],
                      f"{f}/munged.out.log")
        wait_until("munged did not start", lambda: os.path.exists(f"{f}/munge.socket"), f)
        daemons.start(["slurmctld", "-D", "-i", "-f", conf], f"{f}/slurmctld.out.log")
        daemons.start(["slurmd", "-D", "-f", conf], f"{f}/slurmd.out.log")
        wait_until("the node did not come up", lambda: subprocess.run(
            ["sinfo", "-h", "-o", "%t"], env=env, capture_output=True).stdout.strip() == b"idle", f)
        yield env


def run_job(sbatch_args, env, timeout=60):
    """Submits a job with sbatch and returns once no task of it is left in
    the queue (sooner than sbatch --wait, which looks only every few seconds)."""
    r = subprocess.run(["sbatch", "--parsable", *sbatch_args], env=env, capture_output=True,
                       text=True, check=True)
    job = r.stdout.strip().split(";")[0]
    deadline = time.monotonic() + timeout
    while subprocess.run(["squeue", "-h", "-j", job], env=env, capture_output=True).stdout.strip():
        if time.monotonic() > deadline:
            subprocess.run(["scancel", job], env=env)
            raise RuntimeError(f"job {job} still queued after {timeout} s")
        time.sleep(0.05)
