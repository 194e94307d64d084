"""The system's table of file locks, /proc/locks: whether a process waits
for a lock on a file."""
import os
import time


def descends_from(pid, root):
    """Whether pid is root or a process that root started, as /proc tells."""
    for _ in range(16):
        if pid == root:
            return True
        if pid <= 1:
            return False
        try:
            with open(f"/proc/{pid}/stat") as f:
                stat = f.read()
        except OSError:
            return False
        # "pid (name) state ppid ...": the name may hold blanks and parentheses.
        pid = int(stat[stat.rindex(")") + 1:].split()[1])
    return False


def waiter_seen(path, pid):
    """Whether a line "1: -> FLOCK  ADVISORY  WRITE pid maj:min:inode 0 EOF"
    shows pid (or a process it started) waiting for a lock on path's inode."""
    inode = ":%d" % os.stat(path).st_ino
    with open("/proc/locks") as f:
        for line in f:
            fields = line.split()
            if len(fields) < 6 or fields[1] != "->":
                continue
            if fields[6].endswith(inode) and descends_from(int(fields[5]), pid):
                return True
    return False


def wait_for_waiter(path, pid, bound=20.0):
    """Polls until pid waits for a lock on path; False when it does not
    within bound seconds, which only a broken program reaches."""
    until = time.monotonic() + bound
    while not waiter_seen(path, pid):
        if time.monotonic() > until:
            return False
        time.sleep(0.005)
    return True
