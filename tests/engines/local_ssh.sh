#!/usr/bin/env bash
# Stands in for ssh in the tests: "local_ssh.sh [OPTION]... HOST [--] COMMAND"
# runs COMMAND with bash in the folder $LOCAL_SSH_ROOT/HOST, as ssh runs it in
# HOST's home with the login shell, and notes HOST in $LOCAL_SSH_ROOT/calls.
# sshd sets HOME and SHELL for the command; GNU parallel's remote wrapper reads
# SHELL and runs nothing without it.
# rsync and GNU parallel call it exactly as they would call ssh.
set -euo pipefail
while [ $# -gt 0 ]; do
  case $1 in
    -[bcDEeFIiJLlmOopQRSWw]) shift 2 ;;  # an option with a value
    -*) shift ;;
    *) break ;;
  esac
done
host=$1
shift
[ "${1:-}" = -- ] && shift
home=$LOCAL_SSH_ROOT/$host
mkdir -p "$home"
echo "$host" >>"$LOCAL_SSH_ROOT/calls"
cd "$home"
HOME=$home SHELL=/bin/bash exec bash -c "$*"
