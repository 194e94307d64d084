#!/usr/bin/env bash
#SBATCH --job-name=kvt
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --output=kvt-%A_%a.out
#
# Converts a list of English texts with kvt on a Slurm cluster, one chunk of
# the list per task of a job array.
#
#   sbatch --array=0-N examples/kvt-slurm.sh FILES [OUTDIR]
#
#   FILES   a text with one path per line (empty lines are skipped, CR LF
#           line ends taken as LF); paths
#           are read on the compute nodes, so use absolute paths or paths
#           relative to the folder sbatch runs in (--chdir)
#   OUTDIR  the folder that takes every NAME.jap (default: out); it must be
#           on a file system that every node shares, and is made if missing
#
# The N+1 tasks split the list into chunks of nearly equal length in its
# order; task k converts chunk k in one kvt call (more only where one command
# line cannot take it), so the dictionary is read once per task, not once per
# text. Steps (--array=0-20:4) and limits (--array=0-99%10) work as well; a
# list of task ids (--array=1,5,7) is not: a task outside the range, and
# array variables that are no whole numbers, fail with a message.
# Outside a job array the whole list is one chunk.
#
# The dictionary is found as always, through the variable KVT (sbatch passes
# the submitting shell's variables on); the program is the one that the
# variable KVT_PROGRAM names, else kvt in PATH. Options for kvt go into
# KVT_OPTIONS, split at spaces (KVT_OPTIONS=--format=html). Texts of one base
# name (a/x.txt b/x.txt) give one output name: keep them in separate lists
# with separate OUTDIRs.
#
# A task's exit status is kvt's: 1 when any text of its chunk failed, each
# named in the task's output file (kvt-JOB_TASK.out).
#
# Example, 2,000 texts in 20 tasks of 100, then the tasks that failed:
#   find "$PWD/texts" -name '*.txt' > files.txt
#   export KVT=$HOME/dict/
#   sbatch --array=0-19 examples/kvt-slurm.sh files.txt "$PWD/out"
#   sacct -j JOB --format=JobID,State,ExitCode | grep -v COMPLETED
set -euo pipefail

list=${1:?usage: sbatch --array=0-N kvt-slurm.sh FILES [OUTDIR]}
outdir=${2:-out}
program=${KVT_PROGRAM:-kvt}
read -r -a options <<<"${KVT_OPTIONS:-}"

cannot_read() { echo "kvt-slurm.sh: cannot read the list $list" >&2; exit 1; }
[ -r "$list" ] || cannot_read
# Read first, so that a list that cannot be read (a folder) fails the task.
text=$(sed -e 's/\r$//' -e '/^$/d' -- "$list") || cannot_read
files=()
[ -z "$text" ] || mapfile -t files <<<"$text"

# The value of the Slurm variable $1 (default $2), which must be a whole
# number of at least $3.
number() {
  local value=${!1:-$2}
  if ! [[ $value =~ ^[0-9]+$ ]] || [ $((10#$value)) -lt "$3" ]; then
    echo "kvt-slurm.sh: $1 is \"$value\"; it must be a whole number of at least $3" >&2
    exit 1
  fi
  echo $((10#$value))
}
tasks=$(number SLURM_ARRAY_TASK_COUNT 1 1)
id=$(number SLURM_ARRAY_TASK_ID 0 0)
min=$(number SLURM_ARRAY_TASK_MIN 0 0)
step=$(number SLURM_ARRAY_TASK_STEP 1 1)
offset=$((id - min))
task=$((offset / step))
if [ "$offset" -lt 0 ] || [ $((offset % step)) -ne 0 ] || [ "$task" -ge "$tasks" ]; then
  echo "kvt-slurm.sh: task $id is none of the $tasks tasks from $min in steps of $step:" \
    "give the array as a range, FIRST-LAST or FIRST-LAST:STEP" >&2
  exit 1
fi

# Chunk k holds the texts from k*total/tasks up to (k+1)*total/tasks: every
# text in exactly one chunk, the chunks' lengths at most one apart.
total=${#files[@]}
first=$((task * total / tasks))
end=$(((task + 1) * total / tasks))
chunk=("${files[@]:first:end-first}")
echo "task $task of $tasks: texts $((first + 1))-$end of $total"
[ ${#chunk[@]} -eq 0 ] && exit 0

mkdir -p "$outdir"
# xargs splits a chunk too long for one command line into several calls.
printf '%s\0' "${chunk[@]}" | xargs -0 "$program" "${options[@]}" -o "${outdir%/}/" -- || exit 1
