#!/usr/bin/env bash
# One save job split over a Slurm job array, on a cluster of this machine alone: three tasks run
# the program with --shard over the same tree of twelve decks (names repeat across folders) into
# one output folder with --keep-folders. Every deck's images must be there exactly once, nothing
# else, and every task must end with 0. Then, as after a node that failed, one deck is left half
# saved and another's images are gone, and the array is run again with --skip-existing: only
# those two decks are saved again.
#
# Usage: slurm_array_test.sh SLIDEVANE CLUSTER_DECKS
#
# Installs Debian's slurm-wlm and munge when missing, and starts munged, slurmctld and slurmd
# with a configuration, key, sockets, state and logs of their own in a temporary folder; all of
# it goes when the test ends. Exits with 77 (skipped) when the cluster cannot be had for reasons
# outside the program: no packages and no way to install them, or daemons that do not start.
set -uo pipefail

program="${1:?usage: slurm_array_test.sh SLIDEVANE CLUSTER_DECKS}"
make_decks="${2:?usage: slurm_array_test.sh SLIDEVANE CLUSTER_DECKS}"
tasks=3

skip() {
    echo "SKIP: $*" >&2
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ -x "$program" ] || fail "no program at $program"
[ -x "$make_decks" ] || fail "no deck helper at $make_decks"

# --- Slurm and munge, from Debian's packages -----------------------------------------------
missing=()
for package in slurm-wlm munge; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo -n true 2>/dev/null || skip "${missing[*]} not installed, and no sudo to install them"
        as_root=(sudo -n)
    fi
    echo "Installing: ${missing[*]}"
    # Packages only: the services they bring stay as the system has them; this test starts its
    # own daemons.
    { "${as_root[@]}" apt-get update &&
        DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y \
            --no-install-recommends "${missing[@]}"; } >&2 ||
        skip "cannot install ${missing[*]}"
fi
for tool in munged mungekey slurmctld slurmd sbatch sinfo squeue scontrol scancel python3; do
    command -v "$tool" >/dev/null || skip "$tool is not on PATH"
done

# --- A private folder for everything ----------------------------------------------------------
work="$(mktemp -d "${TMPDIR:-/tmp}/slidevane-slurm.XXXXXX")" || fail "no temporary folder"
# munged wants every folder above its socket searchable by all.
chmod 755 "$work"
mkdir -p "$work/key" "$work/run" "$work/log" "$work/state" "$work/spool" "$work/status" \
    "$work/tasks" "$work/out" "$work/tree" "$work/tmp"
chmod 700 "$work/key"
chmod 755 "$work/run"

daemons=()  # pids, in the order started
submitted=""  # the waiting sbatch
job_file="$work/job"
cleaned=0
cleanup() {
    [ "$cleaned" -eq 0 ] || return 0
    cleaned=1
    # Tasks still running go first, while the daemons can still end them.
    if [ -n "$submitted" ]; then
        kill -TERM "$submitted" 2>/dev/null
        wait "$submitted" 2>/dev/null
    fi
    if [ -s "$job_file" ]; then
        scancel "$(cut -d';' -f1 "$job_file")" 2>/dev/null
        for _ in $(seq 40); do
            [ -z "$(squeue -h -j "$(cut -d';' -f1 "$job_file")" 2>/dev/null)" ] && break
            sleep 0.5
        done
    fi
    # Then the daemons, the last started first.
    for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do
        pid="${daemons[i]}"
        kill -TERM "$pid" 2>/dev/null || continue
        for _ in $(seq 40); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.25
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

show_logs() {
    for log in "$work"/log/*; do
        [ -f "$log" ] || continue
        echo "--- $log" >&2
        tail -n 20 "$log" >&2
    done
}

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# --- munge --------------------------------------------------------------------------------------
mungekey --create --keyfile="$work/key/munge.key" >"$work/log/mungekey.log" 2>&1 ||
    skip "mungekey cannot make a key: $(cat "$work/log/mungekey.log")"
munged --foreground --socket="$work/run/munge.socket" --key-file="$work/key/munge.key" \
    --log-file="$work/log/munged.log" --pid-file="$work/run/munged.pid" \
    --seed-file="$work/key/munged.seed" >"$work/log/munged.out" 2>&1 &
daemons+=($!)
for _ in $(seq 40); do
    [ -S "$work/run/munge.socket" ] && break
    kill -0 "${daemons[0]}" 2>/dev/null || break
    sleep 0.25
done
[ -S "$work/run/munge.socket" ] || { show_logs; skip "munged did not start"; }

# --- Slurm: one node, this machine --------------------------------------------------------------
user="$(id -un)"
cpus="$(nproc)"
memory=$(($(awk '/^MemTotal:/ { print $2 }' /proc/meminfo) / 1024))
export SLURM_CONF="$work/slurm.conf"
cat >"$SLURM_CONF" <<EOF
ClusterName=slidevane
SlurmctldHost=localhost
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/run/munge.socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/run/slurmctld.pid
SlurmdPidFile=$work/run/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
SlurmdParameters=config_overrides
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=local Nodes=localhost Default=YES MaxTime=10 State=UP
EOF
# No cgroups: the plugins above track processes by their parents.
printf 'CgroupPlugin=autodetect\nIgnoreSystemd=yes\n' >"$work/cgroup.conf"

slurmctld -D -f "$SLURM_CONF" >"$work/log/slurmctld.out" 2>&1 &
daemons+=($!)
slurmd -D -N localhost -f "$SLURM_CONF" >"$work/log/slurmd.out" 2>&1 &
daemons+=($!)
state=""
for _ in $(seq 60); do
    state="$(sinfo -h -n localhost -o %T 2>/dev/null)"
    [ "$state" = idle ] && break
    for pid in "${daemons[@]}"; do
        kill -0 "$pid" 2>/dev/null || { show_logs; skip "a Slurm daemon ended at its start"; }
    done
    sleep 0.5
done
[ "$state" = idle ] || { show_logs; skip "the node is not idle after 30 s (state: ${state:-none})"; }

# --- Twelve decks in a tree ---------------------------------------------------------------------
HOME="$work/tmp" TMPDIR="$work/tmp" "$make_decks" "$work/tree" >"$work/decks.txt" ||
    fail "the decks could not be written"
[ "$(wc -l <"$work/decks.txt")" -eq 12 ] || fail "expected 12 decks, got: $(cat "$work/decks.txt")"

# --- The job array ------------------------------------------------------------------------------
# Each task gets a home and a temporary folder of its own: the office keeps its profile there.
cat >"$work/task.sh" <<EOF
#!/bin/bash
task="\$SLURM_ARRAY_TASK_ID"
export HOME="$work/tasks/\$task" TMPDIR="$work/tasks/\$task/tmp"
export XDG_CACHE_HOME="\$HOME/.cache" XDG_CONFIG_HOME="\$HOME/.config"
mkdir -p "\$TMPDIR"
"$program" "$work/tree" --shard "\$SLURM_ARRAY_TASK_ID/\$SLURM_ARRAY_TASK_COUNT" --keep-folders \\
    --output "$work/out" "\$@"
status=\$?
echo "\$status" >"$work/status/\$task"
exit "\$status"
EOF
chmod 755 "$work/task.sh"

# Runs the array with the program's extra arguments; its tasks' logs are $work/log/PHASE-N.log.
run_array() {
    local phase="$1"
    shift
    rm -f "$work"/status/*
    timeout 240 sbatch --parsable --wait --array=0-$((tasks - 1)) --time=3 \
        --job-name="slidevane-$phase" --output="$work/log/$phase-%a.log" "$work/task.sh" "$@" \
        >"$job_file" 2>"$work/log/sbatch.err" &
    submitted=$!
    wait "$submitted"
    local sbatch_status=$?
    submitted=""
    for ((task = 0; task < tasks; task++)); do
        echo "--- $phase task $task" >&2
        cat "$work/log/$phase-$task.log" >&2 2>/dev/null
    done
    [ "$sbatch_status" -eq 0 ] || {
        show_logs
        fail "sbatch --wait ended with $sbatch_status"
    }
    local job completed
    job="$(cut -d';' -f1 "$job_file")"
    completed="$(scontrol -o show job "$job" | grep -c 'JobState=COMPLETED .*ExitCode=0:0')"
    [ "$completed" -eq "$tasks" ] || fail "$completed of $tasks tasks completed with 0: $(scontrol -o show job "$job")"
    for ((task = 0; task < tasks; task++)); do
        [ "$(cat "$work/status/$task" 2>/dev/null)" = 0 ] || fail "$phase task $task ended with $(cat "$work/status/$task" 2>/dev/null || echo nothing)"
    done
}

expected="$work/expected.txt"
while IFS=$'\t' read -r deck slides; do
    for ((slide = 1; slide <= slides; slide++)); do
        echo "${deck%.pptx}_Slide$slide.jpg"
    done
done <"$work/decks.txt" | LC_ALL=C sort >"$expected"
# Every deck's images, each once, and nothing else.
check_images() {
    (cd "$work/out" && find . -mindepth 1 ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$work/found.txt"
    diff -u "$expected" "$work/found.txt" >&2 || fail "the images written are not every deck's, once"
}

# --- What the tasks did -------------------------------------------------------------------------
run_array shards
files=0
images=0
for ((task = 0; task < tasks; task++)); do
    summary="$(grep '^slidevane: ' "$work/log/shards-$task.log")"
    # Twelve decks over three tasks: four each, by i mod 3.
    [[ "$summary" =~ ^slidevane:\ 4\ files,\ ([0-9]+)\ images?\ written,\ 0\ files\ failed\.$ ]] ||
        fail "task $task said: $summary"
    files=$((files + 4))
    images=$((images + BASH_REMATCH[1]))
done
check_images
# Each image once: the tasks' counts add up to the files there, not more.
[ "$images" -eq "$(wc -l <"$expected")" ] ||
    fail "the tasks wrote $images images for $(wc -l <"$expected") expected"
echo "$tasks tasks saved $files decks, $images images, each once"

# --- Resumed after a node failure ---------------------------------------------------------------
# a/deep/talk.pptx (four slides) as a task killed after its second slide leaves it: its first
# image written anew (a new file, without the mark of a finished deck), the last two gone.
# c/one.pptx (four slides): a task that never reached it.
cp "$work/out/a/deep/talk_Slide1.jpg" "$work/out/a/deep/.talk_Slide1.jpg.part"
mv "$work/out/a/deep/.talk_Slide1.jpg.part" "$work/out/a/deep/talk_Slide1.jpg"
rm "$work/out/a/deep/talk_Slide3.jpg" "$work/out/a/deep/talk_Slide4.jpg" "$work/out/c/one_Slide"*.jpg
run_array resumed --skip-existing
images=0
skipped=0
for ((task = 0; task < tasks; task++)); do
    summary="$(grep '^slidevane: ' "$work/log/resumed-$task.log")"
    [[ "$summary" =~ ^slidevane:\ 4\ files,\ ([0-9]+)\ images?\ written,\ 0\ files\ failed,\ ([0-9]+)\ skipped\.$ ]] ||
        fail "resumed task $task said: $summary"
    images=$((images + BASH_REMATCH[1]))
    skipped=$((skipped + BASH_REMATCH[2]))
done
check_images
[ "$images" -eq 8 ] && [ "$skipped" -eq 10 ] ||
    fail "the resumed tasks wrote $images images (8 expected) and skipped $skipped decks (10 expected)"
echo "resumed: $tasks tasks saved the 2 decks left unfinished again, 8 images, and skipped 10"

# --- Nothing left behind ------------------------------------------------------------------------
folder="$work"
cleanup
# Every process the test started had the folder in its environment (SLURM_CONF, HOME, TMPDIR);
# this shell's own no longer does.
unset SLURM_CONF
left="$(grep -lsF "$folder/" /proc/[0-9]*/environ)"
[ -z "$left" ] || fail "processes left: $left"
[ ! -e "$folder" ] || fail "$folder is still there"
echo "daemons stopped, $folder removed"
exit 0
