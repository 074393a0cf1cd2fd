#!/usr/bin/env bash
# Typing in the real window with and without the recovery journal, beside Kate (which keeps a
# swap file of its own), on one Xvfb display with openbox: each program opens a copy of the
# same 1 MB GBK file, is given the focus once idle, then xdotool types KEYS letters into it.
# Figures per program: the CPU time (utime + stime) the typing cost per keystroke, and the
# time from the first key until the program is idle again (CPU unchanged for 300 ms). Kelpo
# without a journal is Kelpo whose recovery folder cannot be made. Medians of RUNS runs.
# Usage: journal_window.sh BUILD_DIR [KEYS (400)] [RUNS (3)]
set -euo pipefail
build=$(cd "$1" && pwd)
keys=${2:-400}
runs=${3:-3}
data=${KELPO_BENCH_DATA:-/tmp/kelpo-bench}
kelpo=$build/src/app/kelpo
mkdir -p "$data"
. "$(dirname "${BASH_SOURCE[0]}")/lib/bench_files.sh"
bench_window_tools journal_window kate Xvfb xdotool openbox
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/xvfb-session.sh"
start_x 1280x1024
# Every row ending in CR LF, so a save changes no break and the file grows by the keys alone.
corpus="$work/typing.txt"
tr -d '\r' < "$(bench_corpus 1)" | sed 's/$/\r/' > "$corpus"
TICKS=$(getconf CLK_TCK)

cpu_ms() {  # utime + stime of process $1 in ms
    local stat f
    read -r stat < "/proc/$1/stat"
    stat=${stat##*) }
    read -r -a f <<< "$stat"
    echo $(((f[11] + f[12]) * 1000 / TICKS))
}

wait_idle() {  # until process $1's CPU time stays for 300 ms; prints the moment, in us
    local last=-1 now cpu since=${EPOCHREALTIME/./}
    while :; do
        cpu=$(cpu_ms "$1")
        now=${EPOCHREALTIME/./}
        if [ "$cpu" != "$last" ]; then last=$cpu; since=$now; fi
        [ $((now - since)) -ge 300000 ] && { echo "$since"; return; }
        sleep 0.02
    done
}

letters=$(head -c "$keys" /dev/zero | tr '\0' 'a')
# One run: prints "CPU-ms-per-key idle-ms".
run() {
    local name=$1 file="$work/$1.txt" pid win c0 t0 t1 state
    cp "$corpus" "$file"
    state="$work/state-$name"
    case $name in
        kelpo) mkdir -p "$state"; XDG_STATE_HOME=$state "$kelpo" "$file" >/dev/null 2>&1 & ;;
        kelpo-nojournal) XDG_STATE_HOME=/proc/no-journal "$kelpo" "$file" >/dev/null 2>&1 & ;;
        kate) kate --encoding GBK "$file" >/dev/null 2>&1 & ;;
    esac
    pid=$!
    pids+=("$pid")
    for _ in $(seq 200); do
        win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1) && [ -n "$win" ] && break
        sleep 0.05
    done
    wait_idle "$pid" >/dev/null
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
    xdotool key --window "$win" ctrl+End
    wait_idle "$pid" >/dev/null
    c0=$(cpu_ms "$pid")
    t0=${EPOCHREALTIME/./}
    xdotool type --delay 2 "$letters"
    t1=$(wait_idle "$pid")
    local c1 before after
    c1=$(cpu_ms "$pid")
    # Every key must have arrived: the saved file is that much longer.
    before=$(stat -c %s "$file")
    xdotool key --window "$win" ctrl+s
    for _ in $(seq 100); do
        after=$(stat -c %s "$file")
        [ "$after" != "$before" ] && break
        sleep 0.05
    done
    # Kate adds a final line break at its first save: two bytes more.
    [ $((after - before)) -ge "$keys" ] || echo "journal_window: $name saved $((after - before)) more bytes for $keys keys" >&2
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v c=$((c1 - c0)) -v k="$keys" -v t=$(((t1 - t0) / 1000)) 'BEGIN { printf "%.3f %d\n", c / k, t }'
}

median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

echo "journal_window on $display: $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg), $keys keys, $runs runs"
printf '%-16s %14s %22s\n' program "CPU ms/key" "first key to idle ms"
declare -A per_key cpu idle
names=(kelpo kelpo-nojournal kate)
for name in "${names[@]}"; do run "$name" >/dev/null; done  # warms the caches; not counted
# Interleaved, so a change in the machine's load falls on all three alike.
for _ in $(seq "$runs"); do
    for name in "${names[@]}"; do
        read -r a b < <(run "$name")
        cpu[$name]+="$a " idle[$name]+="$b "
    done
done
for name in "${names[@]}"; do
    # shellcheck disable=SC2086
    per_key[$name]=$(median ${cpu[$name]})
    # shellcheck disable=SC2086
    printf '%-16s %14s %22s\n' "$name" "${per_key[$name]}" "$(median ${idle[$name]})"
done
awk -v j="${per_key[kelpo]}" -v n="${per_key[kelpo-nojournal]}" -v k="${per_key[kate]}" 'BEGIN {
    printf "journal per key: %.3f ms CPU (goal < 0.05 ms); Kate / Kelpo per key %.1fx\n", j - n, (j > 0) ? k / j : 0 }'
