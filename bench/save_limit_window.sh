#!/usr/bin/env bash
# A 200 MB GBK document saved in the real window with little memory to spare, beside Kate, on
# one Xvfb display with openbox: each program opens its own copy of the file, and once idle
# its address space (VmSize) is read; it is started again under `ulimit -v` of 1.2 times
# that, a key is typed at the start of the text, Ctrl+S pressed, and the file checked once
# its size stays: one byte longer means the save went through.
# Usage: save_limit_window.sh BUILD_DIR [MEGABYTES (200)] [SECONDS a program may take (180)]
set -euo pipefail
build=$(cd "$1" && pwd)
mb=${2:-200}
limit_s=${3:-180}
data=${KELPO_BENCH_DATA:-/tmp/kelpo-bench}
kelpo=$build/src/app/kelpo
mkdir -p "$data"
. "$(dirname "${BASH_SOURCE[0]}")/lib/bench_files.sh"
bench_window_tools save_limit_window kate Xvfb xdotool openbox
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/xvfb-session.sh"
start_x 1280x1024
# Every row ending in CR LF, so a save changes no break and adds only the typed byte.
corpus="$data/crlf-$mb.txt"
[ -f "$corpus" ] || tr -d '\r' < "$(bench_corpus "$mb")" | sed 's/$/\r/' > "$corpus"
export XDG_STATE_HOME="$work/state"
TICKS=$(getconf CLK_TCK)

cpu_of() { local s f; read -r s < "/proc/$1/stat" || return 1; s=${s##*) }; read -r -a f <<< "$s"; echo $((f[11] + f[12])); }
# Waits until process $1 shows a window and its CPU time stays for 500 ms; prints the window.
wait_ready() {
    local pid=$1 win= last=-1 cpu since=${EPOCHREALTIME/./} now t0=${EPOCHREALTIME/./}
    while :; do
        now=${EPOCHREALTIME/./}
        [ $((now - t0)) -ge $((limit_s * 1000000)) ] && return 1
        cpu=$(cpu_of "$pid") || return 1
        [ -z "$win" ] && win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
        if [ "$cpu" != "$last" ]; then last=$cpu; since=$now; fi
        [ -n "$win" ] && [ $((now - since)) -ge 500000 ] && { echo "$win"; return 0; }
        sleep 0.05
    done
}
launch() {  # program, file; prints the pid
    case $1 in
        kelpo) "$kelpo" "$2" >/dev/null 2>&1 & ;;
        kate) kate --encoding GBK "$2" >/dev/null 2>&1 & ;;
    esac
    echo $!
}
stop() { kill -KILL "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

echo "save_limit_window on $display: $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg), $mb MB"
for name in kelpo kate; do
    file="$work/$name.txt"
    cp "$corpus" "$file"
    pid=$(launch "$name" "$file")
    pids+=("$pid")
    if ! wait_ready "$pid" >/dev/null; then
        echo "$name: not ready in $limit_s s"
        stop "$pid"
        continue
    fi
    vm=$(awk '/^VmSize/ { print $2 }' "/proc/$pid/status")
    stop "$pid"
    cap=$((vm * 12 / 10))
    cp "$corpus" "$file"
    before=$(stat -c %s "$file")
    (ulimit -v "$cap"; launch "$name" "$file" > "$work/pid")
    pid=$(cat "$work/pid")
    pids+=("$pid")
    if ! win=$(wait_ready "$pid"); then
        echo "$name: loaded ${vm} kB; under ulimit -v ${cap} kB not ready in $limit_s s"
        stop "$pid"
        continue
    fi
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    xdotool key --window "$win" ctrl+Home
    xdotool type --window "$win" x
    t0=${EPOCHREALTIME/./}
    xdotool key --window "$win" ctrl+s
    result="not saved in $limit_s s"
    while [ $((${EPOCHREALTIME/./} - t0)) -lt $((limit_s * 1000000)) ]; do
        kill -0 "$pid" 2>/dev/null || { result="ended during the save"; break; }
        size=$(stat -c %s "$file")
        if [ "$size" != "$before" ]; then
            # Changed: wait until it stays so for a second (a save may write in steps).
            local_t=${EPOCHREALTIME/./}
            while sleep 0.1; do
                now_size=$(stat -c %s "$file")
                [ "$now_size" != "$size" ] && { size=$now_size; local_t=${EPOCHREALTIME/./}; }
                [ $((${EPOCHREALTIME/./} - local_t)) -ge 1000000 ] && break
            done
            result="file now $((size - before)) bytes longer, $(((local_t - t0) / 1000)) ms after Ctrl+S"
            break
        fi
        sleep 0.1
    done
    echo "$name: loaded ${vm} kB; under ulimit -v ${cap} kB: $result"
    stop "$pid"
done
