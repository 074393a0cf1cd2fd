#!/usr/bin/env bash
# Keys typed at the end of a text in the real window, Kelpo beside Kate, on one private Xvfb
# display with openbox: the CPU time each program spends on them (utime + stime, from the
# first key until the process has been idle for 300 ms), per key. Kelpo counts the caret's
# line and column for its status bar once per turn of the event loop, from the last mark
# of the row, so a key at the end of a 20 MB line should cost what one at the end of the
# 100 MB corpus of short rows does. Kate splits a line longer than its Line Length Limit
# and makes it read-only, so it types on the corpus only.
# Usage: caret_keys.sh BUILD_DIR [KEYS] [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd)
keys=${2:-200}
runs=${3:-3}
data=${KELPO_BENCH_DATA:-/tmp/kelpo-bench}
kelpo=$build/src/app/kelpo
for tool in kate Xvfb openbox xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "caret_keys: $tool is missing; skipped"; exit 0; }
done
[ -x "$kelpo" ] || { echo "caret_keys: no $kelpo; skipped"; exit 0; }
mkdir -p "$data"
. "$(dirname "${BASH_SOURCE[0]}")/lib/bench_files.sh"
corpus=$(bench_corpus 100)
line=$(bench_long_line)

work=$(mktemp -d /tmp/kelpo-caret-keys.XXXXXX)
pids=()
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 & pids+=($!)
read -r number <"$work/display"
display=:$number
mkdir -m 700 "$work/wm-run"
env -i PATH=/usr/bin:/bin DISPLAY="$display" HOME="$work" XDG_RUNTIME_DIR="$work/wm-run" \
    openbox >"$work/openbox.log" 2>&1 & pids+=($!)
sleep 1

cpu_of() {  # utime + stime of pid $1 in clock ticks
    local stat f
    read -r stat < "/proc/$1/stat"
    stat=${stat##*) }
    read -r -a f <<< "$stat"
    echo $((f[11] + f[12]))
}
wait_idle() {  # until pid $1's CPU time stays for 300 ms
    local last=-1 same=0 now
    while [ "$same" -lt 15 ]; do
        now=$(cpu_of "$1")
        if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; last=$now; fi
        sleep 0.02
    done
}

# One run of $1 (kelpo or kate) on file $2: prints the CPU ms spent on the keys.
run() {
    local name=$1 file=$2 home cmd window before after
    home=$(mktemp -d "$work/home.XXXXXX")
    mkdir -m 700 "$home/run"
    case $name in
        kelpo) cmd=("$kelpo" "$file") ;;
        kate) cmd=(kate --encoding GBK "$file") ;;
    esac
    env -i PATH=/usr/bin:/bin DISPLAY="$display" HOME="$home" XDG_RUNTIME_DIR="$home/run" \
        LANG=C.UTF-8 DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
        "${cmd[@]}" >"$home/log" 2>&1 &
    app_pid=$!
    window=$(DISPLAY=$display timeout 120 xdotool search --sync --onlyvisible --pid "$app_pid" | head -1)
    wait_idle "$app_pid"
    DISPLAY=$display xdotool windowactivate --sync "$window" key ctrl+End
    wait_idle "$app_pid"
    before=$(cpu_of "$app_pid")
    DISPLAY=$display xdotool type --delay 5 "$(head -c "$keys" /dev/zero | tr '\0' 'a')"
    wait_idle "$app_pid"
    after=$(cpu_of "$app_pid")
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
    rm -rf "$home"
    echo $(((after - before) * 1000 / $(getconf CLK_TCK)))
}

median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

echo "caret_keys on $display (openbox): $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)," \
     "$keys keys, $runs runs each, medians"
printf '%-6s %-16s %14s %14s\n' program file "CPU ms" "CPU us / key"
for pair in "kelpo $corpus" "kate $corpus" "kelpo $line"; do
    read -r name file <<< "$pair"
    cat "$file" > /dev/null
    ms=()
    for _ in $(seq "$runs"); do ms+=("$(run "$name" "$file")"); done
    m=$(median "${ms[@]}")
    printf '%-6s %-16s %14s %14s\n' "$name" "$(basename "$file")" "$m" "$((m * 1000 / keys))"
done
