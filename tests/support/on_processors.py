#!/usr/bin/env python3
"""on_processors.py N COMMAND [ARG...]: runs COMMAND on the first N of the
processors this process may use (fewer if it may use fewer), so that a program
that starts one thread per processor starts N."""
import os
import sys


def main():
    count, command = int(sys.argv[1]), sys.argv[2:]
    os.sched_setaffinity(0, sorted(os.sched_getaffinity(0))[:count])
    os.execvp(command[0], command)


if __name__ == "__main__":
    main()
