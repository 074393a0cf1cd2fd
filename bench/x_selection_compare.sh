#!/usr/bin/env bash
# Selecting, copying and searching a large file, Kelpo beside Kate in one run, the way users
# run them: a private Xvfb display with openbox, the X selection and the clipboard live (a
# second program, xclip, reads them), keys typed through the X server (xdotool). On the
# 100 MB GBK corpus of short rows, each program opened fresh and settled, then:
#   Ctrl+A            select all, to idle
#   read primary      xclip reading the primary selection (its wall time; bytes read)
#   Ctrl+C            copy, to idle
#   read clipboard    xclip reading the clipboard
#   Find Next (F3)    after a search for "q" and a typed key (an edit), to idle
#   Replace All       "qz" by "x" (each program's replace dialog or bar), to idle
#   Ctrl+V            paste the 100 MB copy at the end, to idle
# "to idle": from the key to the last rise of the process's CPU time (polled every 10 ms,
# ticks of 10 ms), unchanged for 300 ms then; "paint": from the key to the first flush of the
# window's pixels after it (Qt's painting log, ms), which resolves the short steps. RSS
# after each step, peak (VmHWM) at the end. Each figure is the median of RUNS runs.
# Usage: x_selection_compare.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-3}
data=${KELPO_BENCH_DATA:-/tmp/kelpo-bench}
limit=${KELPO_BENCH_LIMIT:-120}  # seconds one step may take
kelpo=$build/src/app/kelpo
for tool in kate Xvfb openbox xdotool xwininfo xclip; do
    if ! command -v "$tool" >/dev/null; then
        echo "x_selection_compare: $tool is missing (bash scripts/kelpo.sh bench installs it); skipped"
        exit 0
    fi
done
[ -x "$kelpo" ] || { echo "x_selection_compare: no $kelpo (a build without the window?); skipped"; exit 0; }

mkdir -p "$data"
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/lib/bench_files.sh"
corpus=$(bench_corpus 100)

work=$(mktemp -d /tmp/kelpo-x-selection.XXXXXX)
app_pid=
. "$here/lib/x_session.sh"
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    stop_x_session
    rm -rf "$work"
}
trap cleanup EXIT
start_x_session || { echo "x_selection_compare: no free X display; skipped"; exit 0; }

steps=(ctrl_a read_primary ctrl_c read_clipboard find_next replace_all ctrl_v)
declare -A caption=([ctrl_a]="Ctrl+A" [read_primary]="read primary" [ctrl_c]="Ctrl+C"
                    [read_clipboard]="read clipboard" [find_next]="Find Next after edit"
                    [replace_all]="Replace All" [ctrl_v]="Ctrl+V 100 MB")

now_us() { echo "${EPOCHREALTIME/./}"; }
rss_mb() { awk '/^VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$app_pid/status" 2>/dev/null || echo -; }
keys() { DISPLAY=$display xdotool key --clearmodifiers "$@"; }
type_text() { DISPLAY=$display xdotool type --delay 20 "$1"; }
settle() { wait_idle "$app_pid" 300 "$limit" >/dev/null; }

# The first painting flush in the log at or after $1 (us since midnight) and not after $2, in
# ms after $1; - when there was none. The first, since a blinking caret flushes later ones.
first_paint() {
    local from=$1 to=$2
    awk -v from="$from" -v to="$to" '
        / Flushing/ {
            split($2, t, ":")
            us = ((t[1] * 60 + t[2]) * 60 + t[3]) * 1000000
            if (us >= from && us <= to && (best == "" || us < best)) best = us
        }
        END { if (best != "") printf "%.0f", (best - from) / 1000; else print "-" }' \
        "$log" 2>/dev/null
}

# A step: keys (or a command) sent at t0, then to idle; records "idle paint rss".
measure() {
    local name=$1 c0 t0 end day0
    shift
    c0=$(cpu_ticks "$app_pid")
    t0=$(now_us)
    "$@"
    end=$(wait_idle "$app_pid" 300 "$limit" "$c0" "$t0")
    local idle=- paint=-
    if [ "$end" != - ]; then
        idle=$(((end - t0) / 1000))
        day0=$(( t0 - $(TZ=UTC date -d "$(TZ=UTC date -d "@${t0:0:-6}" +%F)" +%s) * 1000000 ))
        paint=$(first_paint "$day0" $((day0 + end - t0 + 300000)))
    fi
    result[$name]="$idle $paint $(rss_mb)"
}

# xclip reading a selection: its wall time in ms, and the bytes it read.
read_selection() {
    local which=$1 t0 t1 bytes
    t0=$(now_us)
    bytes=$(DISPLAY=$display timeout "$limit" xclip -o -selection "$which" | wc -c)
    t1=$(now_us)
    result[read_$which]="$(((t1 - t0) / 1000)) - $(rss_mb) $bytes"
}

find_setup() {
    if [ "$1" = kelpo ]; then keys ctrl+f; sleep 0.5; type_text q; keys Return
    else keys ctrl+f; sleep 0.5; type_text q; keys Return; sleep 0.3; keys Escape; fi
}
replace_all() {
    if [ "$1" = kelpo ]; then
        keys ctrl+r; sleep 0.5; keys ctrl+a; type_text qz; keys alt+p; type_text x; sleep 0.3
        measure replace_all keys alt+a
    else
        keys ctrl+r; sleep 0.5; keys ctrl+a; type_text qz; keys Tab; keys ctrl+a; type_text x; sleep 0.3
        measure replace_all keys alt+a
        keys Escape; settle
    fi
}

# One run of $1 (kelpo or kate): prints "step idle paint rss [bytes]" lines and "peak KB".
run() {
    local name=$1 home cmd wid
    declare -gA result=()
    home=$(mktemp -d "$work/home.XXXXXX")
    mkdir -m 700 "$home/run"
    case $name in
        kelpo) cmd=("$kelpo" "$corpus") ;;
        kate) cmd=(kate --encoding GBK "$corpus") ;;
    esac
    log=$home/log
    env -i PATH=/usr/bin:/bin DISPLAY="$display" HOME="$home" XDG_RUNTIME_DIR="$home/run" \
        XDG_CACHE_HOME="$work/cache-$name" LANG="${LANG:-C.UTF-8}" TZ=UTC \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
        QT_LOGGING_RULES=qt.widgets.painting.info=true \
        QT_MESSAGE_PATTERN='%{time yyyy-MM-dd HH:mm:ss.zzz} %{message}' \
        "${cmd[@]}" >"$log" 2>&1 &
    app_pid=$!
    wid=
    for _ in $(seq 600); do
        wid=$(DISPLAY=$display xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -1) && [ -n "$wid" ] && break
        sleep 0.1
    done
    settle
    DISPLAY=$display xdotool windowactivate --sync "$wid" 2>/dev/null || true
    settle
    measure ctrl_a keys ctrl+a
    read_selection primary
    measure ctrl_c keys ctrl+c
    read_selection clipboard
    keys ctrl+Home; settle
    find_setup "$name"; settle
    type_text x; settle
    measure find_next keys F3
    replace_all "$name"
    keys ctrl+End; settle
    measure ctrl_v keys ctrl+v
    local s
    for s in "${steps[@]}"; do echo "$s ${result[$s]:-- - -}"; done
    echo "peak $(awk '/^VmHWM/ { print $2 }' "/proc/$app_pid/status" 2>/dev/null || echo -)"
    kill "$app_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
    rm -rf "$home"
}

median() {  # of the arguments; - when any is -
    local v
    for v in "$@"; do [ "$v" = - ] && { echo -; return; }; done
    printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

echo "x_selection_compare on $display (openbox): $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)," \
     "$(QT_QPA_PLATFORM=offscreen kate --version 2>/dev/null | tail -1), $runs runs each, $(basename "$corpus")"
cat "$corpus" > /dev/null
declare -A fig
for name in kelpo kate; do
    for r in $(seq "$runs"); do
        run "$name" > "$work/run-$name-$r"
    done
    for s in "${steps[@]}" peak; do
        for col in 2 3 4 5; do
            vals=()
            for r in $(seq "$runs"); do
                vals+=("$(awk -v s="$s" -v c="$col" '$1 == s { print ($c == "" ? "-" : $c) }' "$work/run-$name-$r")")
            done
            fig[$name,$s,$col]=$(median "${vals[@]}")
        done
    done
done

# Goals per step, in ms: Ctrl+A and Ctrl+C idle within 0.3 s, a selection read within 3 s,
# Find Next within 10 ms (paint), a 100 MB paste within 2 s; every one at or below Kate's.
declare -A goal=([ctrl_a]=300 [read_primary]=3000 [ctrl_c]=300 [read_clipboard]=3000
                 [find_next]=10 [replace_all]=- [ctrl_v]=2000)
printf '%-22s %17s %17s %9s %9s %9s %s\n' step "Kelpo idle/paint" "Kate idle/paint" "Kelpo MB" "Kate MB" goal ""
for s in "${steps[@]}"; do
    ki=${fig[kelpo,$s,2]} kp=${fig[kelpo,$s,3]} ai=${fig[kate,$s,2]} ap=${fig[kate,$s,3]}
    g=${goal[$s]}
    # Find Next is judged by its paint, the rest by idle (or the reader's own time).
    kv=$ki av=$ai
    [ "$s" = find_next ] && [ "$kp" != - ] && kv=$kp && [ "$ap" != - ] && av=$ap
    verdict=met
    if [ "$kv" = - ]; then verdict=MISSED
    elif [ "$g" != - ] && [ "$kv" -gt "$g" ]; then verdict=MISSED
    elif [ "$av" != - ] && [ "$kv" -gt "$av" ]; then verdict="MISSED (Kate faster)"
    fi
    printf '%-22s %8s/%-8s %8s/%-8s %9s %9s %9s %s\n' "${caption[$s]}" "$ki" "$kp" "$ai" "$ap" \
        "${fig[kelpo,$s,4]}" "${fig[kate,$s,4]}" "$g" "$verdict"
done
for s in read_primary read_clipboard; do
    echo "bytes read by xclip, ${caption[$s]}: Kelpo ${fig[kelpo,$s,5]}, Kate ${fig[kate,$s,5]}"
done
awk -v k="${fig[kelpo,peak,2]}" -v a="${fig[kate,peak,2]}" 'BEGIN {
    printf "peak memory: Kelpo %s MB, Kate %s MB\n", (k == "-" ? "-" : sprintf("%.0f", k / 1024)),
           (a == "-" ? "-" : sprintf("%.0f", a / 1024)) }'
