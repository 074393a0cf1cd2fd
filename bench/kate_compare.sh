#!/usr/bin/env bash
# Kelpo beside Kate (Debian's kate package) on one private Xvfb display with a window manager
# (openbox), both launched the same way: the same environment, a fresh home and configuration
# for every run (a cache folder per program, warmed by one untimed run), no session bus, the
# file read once so that it is in the page cache. Files: the 100 MB GBK corpus of short CR LF
# rows, the same corpus of 1 GB, and one line of 20 MB; Kate is told the encoding
# (--encoding GBK). Word wrap is on in both (the default of each).
#
# Open, each figure the median of RUNS runs (one run for 1 GB):
#   shown        launch to the first visible window of the process (xdotool)
#   first paint  launch to the first flush of the window's pixels (Qt's qt.widgets.painting
#                log; Kate may flush its window before the text is loaded)
#   idle         launch to the last rise of the process's CPU time (utime + stime, polled every
#                20 ms) once it is shown, the CPU time then unchanged for 300 ms
#   peak         VmHWM just before the program is ended
# Kate splits a line longer than its Line Length Limit (10,000 characters) and makes the
# document read-only; one more run on the long line, with the limit raised so that the line
# stays one editable line, shows what that costs ("kate+").
#
# Steps: each program opens a copy of the 100 MB corpus in a 1024x768 window, made active;
# keys reach it through one xdotool that reads them from a pipe, so no process starts per key.
# Enter, Backspace and a typed letter go to the middle line (reached with Ctrl+G), STEP_RUNS
# times each; Kelpo also types inside the 20 MB line, near its start and near its end (Kate
# holds that line read-only). For each step:
#   shown  key sent -> the first flush of more than the caret (Qt's painting log), ms
#   idle   key sent -> the last 5 ms poll at which the process's CPU time rose by 0.5 ms or
#          more, once it rises less than 2 ms in 250 ms
#   cpu    CPU time of all the process's threads over the step (/proc/PID/task/*/schedstat)
# Usage: kate_compare.sh BUILD_DIR [RUNS [STEP_RUNS]]   (KELPO_BENCH_GB=0 leaves out 1 GB;
# KELPO_BENCH_PARTS="open" or "steps" runs one part)
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-3}
step_runs=${3:-5}
data=${KELPO_BENCH_DATA:-/tmp/kelpo-bench}
limit=${KELPO_BENCH_LIMIT:-180}  # seconds one program may take to become idle
raised_limit=$((limit < 60 ? limit : 60))  # Kate takes many minutes on the long line as one line
with_gb=${KELPO_BENCH_GB:-1}
parts=${KELPO_BENCH_PARTS:-open steps}
kelpo=$build/src/app/kelpo
for tool in kate Xvfb xdotool xwininfo openbox; do
    if ! command -v "$tool" >/dev/null; then
        echo "kate_compare: $tool is missing (bash scripts/kelpo.sh bench installs it); skipped"
        exit 0
    fi
done
[ -x "$kelpo" ] || { echo "kate_compare: no $kelpo (a build without the window?); skipped"; exit 0; }

mkdir -p "$data"
. "$(dirname "${BASH_SOURCE[0]}")/lib/bench_files.sh"
corpus=$(bench_corpus 100)
line=$(bench_long_line)
big=
if [ "$with_gb" = 1 ] && [[ $parts == *open* ]]; then
    big=$(bench_corpus 1024)
fi

work=$(mktemp -d /tmp/kelpo-kate-compare.XXXXXX)
xvfb_pid=
wm_pid=
app_pid=
keys_pid=
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    [ -n "$keys_pid" ] && kill "$keys_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody holds, then its server, ready once it answers.
display=
for n in $(seq 147 189); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        xwininfo -root -display ":$n" >/dev/null 2>&1 && { display=:$n; break; }
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$display" ] && break
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
done
[ -n "$display" ] || { echo "kate_compare: no free X display in :147-:189; skipped"; exit 0; }
mkdir -p "$work/wm-home"
env -i PATH=/usr/bin:/bin DISPLAY="$display" HOME="$work/wm-home" openbox >"$work/wm.log" 2>&1 &
wm_pid=$!

mkfifo "$work/tick"
exec {tick}<>"$work/tick"  # read -t on this waits without starting a process

# Starts $1 (kelpo, kate, or kate+ with the line limit raised) on file $2; its log is
# $app_log. Sets app_pid and t0 (microseconds).
start_app() {
    local name=$1 file=$2 home cmd
    home=$(mktemp -d "$work/home.XXXXXX")
    mkdir -m 700 "$home/run"
    case $name in
        kelpo) cmd=("$kelpo" "$file") ;;
        kate*) cmd=(kate --encoding GBK "$file") ;;
    esac
    if [ "$name" = kate+ ]; then
        mkdir -p "$home/.config"
        printf '[KTextEditor Document]\nLine Length Limit=100000000\n' > "$home/.config/katerc"
    fi
    mkdir -p "$work/cache-${name%+}"
    app_home=$home
    app_log=$home/log
    t0=${EPOCHREALTIME/./}
    env -i PATH=/usr/bin:/bin DISPLAY="$display" HOME="$home" XDG_RUNTIME_DIR="$home/run" \
        XDG_CACHE_HOME="$work/cache-${name%+}" LANG="${LANG:-C.UTF-8}" TZ=UTC \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
        QT_LOGGING_RULES=qt.widgets.painting.info=true \
        QT_MESSAGE_PATTERN='%{time yyyy-MM-dd HH:mm:ss.zzz} %{message}' \
        "${cmd[@]}" >"$app_log" 2>&1 &
    app_pid=$!
}

# Waits until the started program is shown and idle, at most $1 seconds: sets shown_at and
# idle_at (microseconds, empty when not reached).
wait_open() {
    local seconds=$1 now stat cpu last_cpu=-1 last_change=$t0 f
    shown_at=
    idle_at=
    while :; do
        now=${EPOCHREALTIME/./}
        read -r stat < "/proc/$app_pid/stat" 2>/dev/null || break
        stat=${stat##*) }  # fields from the state on: utime and stime are the 12th and 13th
        read -r -a f <<< "$stat"
        cpu=$((f[11] + f[12]))
        if [ "$cpu" != "$last_cpu" ]; then last_cpu=$cpu; last_change=$now; fi
        if [ -z "$shown_at" ] && DISPLAY=$display xdotool search --onlyvisible --pid "$app_pid" >/dev/null 2>&1; then
            shown_at=$now
        fi
        if [ -n "$shown_at" ] && [ $((now - last_change)) -ge 300000 ] && [ $((now - shown_at)) -ge 300000 ]; then
            idle_at=$((last_change < shown_at ? shown_at : last_change))
            break
        fi
        [ $((now - t0)) -ge $((seconds * 1000000)) ] && break
        read -r -t 0.02 -u "$tick" || true
    done
}

# Ends the started program; sets peak (KB, - when gone).
stop_app() {
    peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$app_pid/status" 2>/dev/null || true)
    peak=${peak:--}
    kill "$app_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
}

# One open of $1 on file $2, given $3 seconds at most: prints "shown paint idle peak" in ms,
# ms, ms, KB (- for a figure not reached).
launch() {
    start_app "$1" "$2"
    wait_open "$3"
    stop_app
    local paint=- first shown_ms=- idle=-
    first=$(grep -m1 -o '^[0-9-]* [0-9:.]* Flushing' "$app_log" | cut -d' ' -f1,2 || true)
    [ -n "$first" ] && paint=$((($(TZ=UTC date -d "$first" +%s%6N) - t0) / 1000))
    [ -n "$shown_at" ] && shown_ms=$(((shown_at - t0) / 1000))
    [ -n "$idle_at" ] && idle=$(((idle_at - t0) / 1000))
    echo "$shown_ms $paint $idle $peak"
    rm -rf "$app_home"
}

median() {  # of the arguments; - when any is -
    local v
    for v in "$@"; do [ "$v" = - ] && { echo -; return; }; done
    printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

# Opening each file, Kelpo beside Kate.
open_part() {
    echo "kate_compare on $display with openbox: $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)," \
         "$(QT_QPA_PLATFORM=offscreen kate --version 2>/dev/null | tail -1), $runs runs each"
    printf '%-6s %-16s %9s %12s %16s %9s\n' program file "shown ms" "1st paint ms" "shown+idle ms" "peak MB"
    declare -A idle_of peak_of
    # $1 program, $2 file, $3 runs, $4 seconds each: a row of medians.
    row() {
        local name=$1 file=$2 n=$3 seconds=$4 s=() p=() i=() m=() a b c d
        for _ in $(seq "$n"); do
            launch "$name" "$file" "$seconds" > "$work/run"
            read -r a b c d < "$work/run"
            s+=("$a") p+=("$b") i+=("$c") m+=("$d")
        done
        local ms mp mi mm
        ms=$(median "${s[@]}") mp=$(median "${p[@]}") mi=$(median "${i[@]}") mm=$(median "${m[@]}")
        [ "$mm" != - ] && mm=$(awk -v k="$mm" 'BEGIN { printf "%.0f", k / 1024 }')
        idle_of[$name,$file]=$mi peak_of[$name,$file]=$mm
        [ "$mi" = - ] && mi="- (not idle in $seconds s)" && mm=">$mm"  # still rising
        printf '%-6s %-16s %9s %12s %16s %9s\n' "$name" "$(basename "$file")" "$ms" "$mp" "$mi" "$mm"
    }

    for file in "$corpus" "$line"; do
        cat "$file" > /dev/null
        for name in kelpo kate; do
            launch "$name" "$file" "$limit" > /dev/null  # warms the caches; not counted
            row "$name" "$file" "$runs" "$limit"
        done
    done
    row kate+ "$line" 1 "$raised_limit"
    if [ -n "$big" ]; then
        cat "$big" > /dev/null
        for name in kelpo kate; do row "$name" "$big" 1 "$limit"; done
    fi
    echo "Kate / Kelpo:"
    # $1 Kate's row name, $2 file, $3 seconds it was given
    ratios() {
        awk -v n="$1" -v f="$(basename "$2")" -v ki="${idle_of[kelpo,$2]}" -v ai="${idle_of[$1,$2]}" \
            -v km="${peak_of[kelpo,$2]}" -v am="${peak_of[$1,$2]}" -v s="$3" 'BEGIN {
                if (ki == "-" || ki <= 0) r = "-"
                else if (ai == "-") r = sprintf("> %.0fx", s * 1000 / ki)
                else r = sprintf("%.1fx", ai / ki)
                m = (km != "-" && km > 0 && am != "-") ? sprintf("%.1fx", am / km) : "-"
                if (ai == "-" && m != "-") m = ">" m  # the peak so far, when it was stopped
                printf "  %-6s %-16s shown+idle %7s   peak memory %6s\n", n, f, r, m }'
    }
    ratios kate "$corpus" "$limit"
    ratios kate "$line" "$limit"
    ratios kate+ "$line" "$raised_limit"
    [ -n "$big" ] && ratios kate "$big" "$limit"
    # Kelpo's goals: 100 MB shown and idle within 500 ms, 1 GB within 3 s, each with peak memory
    # within 1.3x the file + 60 MB; the long line within 1 s.
    goal() {  # $1 file, $2 ms
        [ -n "$1" ] || return 0
        awk -v f="$(basename "$1")" -v i="${idle_of[kelpo,$1]}" -v m="${peak_of[kelpo,$1]}" \
            -v b="$(stat -c %s "$1")" -v g="$2" 'BEGIN {
                cap = 1.3 * b / 1048576 + 60
                printf "Goal %s: idle %s ms <= %d %s; peak %s MB <= %.0f MB %s\n", f, i, g,
                       (i != "-" && i <= g) ? "met" : "MISSED", m, cap, (m != "-" && m <= cap) ? "met" : "MISSED" }'
    }
    goal "$corpus" 500
    goal "$big" 3000
    awk -v l="${idle_of[kelpo,$line]}" 'BEGIN {
        printf "Goal line: idle %s ms <= 1000 %s\n", l, (l != "-" && l <= 1000) ? "met" : "MISSED" }'

}

# The steps, each program in a window of its own.
steps_part() {
    mkfifo "$work/keys"
    DISPLAY=$display xdotool - < "$work/keys" > "$work/keys.log" 2>&1 &
    keys_pid=$!
    exec {keys}>"$work/keys"

    cpu_ns() {  # of every thread of the running program
        local s=0 a t
        for t in /proc/"$app_pid"/task/*/schedstat; do
            read -r a _ < "$t" 2>/dev/null || continue
            s=$((s + a))
        done
        echo "$s"
    }

    # Milliseconds since midnight (UTC, as the logs stamp them) of a microsecond clock value.
    ms_of_day() { echo $((($1 / 1000) % 86400000)); }

    # Sends the xdotool commands $@ (one line each) and measures until the program is idle:
    # prints "shown idle cpu" in ms (shown - when nothing but the caret was flushed).
    step() {
        local at log_size c0 c prev last_rise last_rise_cpu now shown
        log_size=$(stat -c %s "$app_log")
        c0=$(cpu_ns)
        at=${EPOCHREALTIME/./}
        printf '%s\n' "$@" >&"$keys"
        prev=$c0 last_rise=$at last_rise_cpu=$c0
        while :; do
            read -r -t 0.005 -u "$tick" || true
            now=${EPOCHREALTIME/./}
            c=$(cpu_ns)
            if [ $((c - prev)) -ge 500000 ]; then last_rise=$now last_rise_cpu=$c; fi
            prev=$c
            [ $((now - last_rise)) -ge 250000 ] && [ $((c - last_rise_cpu)) -lt 2000000 ] && break
            [ $((now - at)) -ge 120000000 ] && break
        done
        # Flush lines: "DATE HH:MM:SS.zzz Flushing top level QRegion(x,y wxh) ..."
        shown=$(tail -c +$((log_size + 1)) "$app_log" | awk -v t="$(ms_of_day "$at")" '
            !found && $3 == "Flushing" && $4 == "top" {
                split($2, h, ":"); ms = ((h[1] * 60 + h[2]) * 60 + h[3]) * 1000
                if (ms + 0.5 < t) next
                if (match($0, /QRegion\([0-9-]+,[0-9-]+ [0-9]+x[0-9]+/)) {
                    r = substr($0, RSTART, RLENGTH); sub(/.* /, "", r); split(r, wh, "x")
                    if (wh[1] <= 4) next  # the caret blinking
                }
                printf "%d", ms - t < 0 ? 0 : ms - t; found = 1 }')
        echo "${shown:--} $(((last_rise - at) / 1000)) $(((last_rise_cpu - c0) / 1000000))"
    }

    declare -A step_of
    step_names=()
    # $1 program, $2 step name, then the xdotool lines: runs it $step_runs times (once for a step
    # named with a trailing "1") and keeps the medians.
    timed() {
        local name=$1 what=$2 n=$step_runs s=() i=() c=() a b d
        shift 2
        [[ $what == *" 1" ]] && n=1 && what=${what% 1}
        for _ in $(seq "$n"); do
            read -r a b d < <(step "$@")
            s+=("$a") i+=("$b") c+=("$d")
        done
        step_of[$name,$what]="$(median "${s[@]}") $(median "${i[@]}") $(median "${c[@]}")"
        [[ " ${step_names[*]} " == *" $what "* ]] || step_names+=("$what")
    }

    # Opens $2 in $1 and makes its window the active one, 1024x768.
    open_for_steps() {
        start_app "$1" "$2"
        wait_open "$limit"
        [ -n "$idle_at" ] || { echo "kate_compare: $1 not idle on $(basename "$2")"; return 1; }
        local win
        win=$(DISPLAY=$display xdotool search --onlyvisible --pid "$app_pid" | tail -1)
        DISPLAY=$display xdotool windowsize "$win" 1024 768 windowactivate --sync "$win" >/dev/null 2>&1 || true
        read -r -t 0.5 -u "$tick" || true
    }

    # Untimed: waits for the program to settle after keys.
    settle() { step "$@" > /dev/null; }

    pgdn100="key --delay 0$(printf ' Next%.0s' $(seq 100))"
    pgup100="key --delay 0$(printf ' Prior%.0s' $(seq 100))"
    middle=$(($(wc -l < "$corpus") / 2))
    for name in kelpo kate; do
        cp "$corpus" "$work/$name-corpus.txt"
        open_for_steps "$name" "$work/$name-corpus.txt" || continue
        timed "$name" "Ctrl+End 1" "key ctrl+End"
        settle "key ctrl+Home"
        timed "$name" "PgDn x100 1" "$pgdn100"
        settle "key ctrl+g" "sleep 0.5" "key ctrl+a" "type $middle" "key Return" "sleep 0.3" "key Escape"
        settle "key End"
        timed "$name" "Enter, middle" "key Return"
        timed "$name" "Backspace, middle" "key BackSpace"
        timed "$name" "key, middle" "type a"
        before=$(stat -c %Y.%s "$work/$name-corpus.txt")
        timed "$name" "save 1" "key ctrl+s"
        [ "$(stat -c %Y.%s "$work/$name-corpus.txt")" != "$before" ] || step_of[$name,save]="- - -"
        stop_app
        rm -rf "$app_home" "$work/$name-corpus.txt"
    done
    cp "$line" "$work/kelpo-line.txt"
    if open_for_steps kelpo "$work/kelpo-line.txt"; then
        # Inside a row: typed at a row's start, a letter may join the row above, off screen.
        settle "$pgdn100" "key End Left Left Left"
        timed kelpo "key, 20 MB line start" "type a"
        timed kelpo "Backspace, 20 MB line start" "key BackSpace"
        settle "key ctrl+End" "$pgup100" "key End Left Left Left"
        timed kelpo "key, 20 MB line end" "type a"
        timed kelpo "Backspace, 20 MB line end" "key BackSpace"
        stop_app
        rm -rf "$app_home"
    fi
    rm -f "$work/kelpo-line.txt"

    echo "Steps on $(basename "$corpus") and $(basename "$line"), word wrap on, medians of $step_runs" \
         "(load $(cut -d' ' -f1-3 /proc/loadavg)): shown / idle / cpu, ms"
    printf '%-28s %18s %18s %8s\n' step Kelpo Kate "goal ms"
    for what in "${step_names[@]}"; do
        k=${step_of[kelpo,$what]:-}
        a=${step_of[kate,$what]:-}
        [ -n "$a" ] || a="(read-only)"
        goal=10
        case $what in
            "PgDn x100"|save) goal="<= Kate" ;;
            Ctrl+End) goal="<= Kate" ;;
        esac
        printf '%-28s %18s %18s %8s\n' "$what" "${k// / / }" "${a// / / }" "$goal"
    done
}

[[ $parts == *open* ]] && open_part
[[ $parts == *steps* ]] && steps_part
exit 0
