#!/usr/bin/env bash
# Kelpo beside Kate (Debian's kate package) opening the same files on one private Xvfb
# display, both launched the same way: the same environment, a fresh home and configuration
# for every run (a cache folder per program, warmed by one untimed run), no session bus, the
# file read once so that it is in the page cache. Files: the 100 MB GBK corpus of short CR LF
# rows and one line of 20 MB; Kate is told the encoding (--encoding GBK).
#   shown        launch to the first visible window of the process (xdotool)
#   first paint  launch to the first flush of the window's pixels (Qt's qt.widgets.painting
#                log; Kate may flush its window before the text is loaded)
#   idle         launch to the last rise of the process's CPU time (utime + stime, polled every
#                20 ms) once it is shown, the CPU time then unchanged for 300 ms
#   peak         VmHWM just before the program is ended
# Each figure is the median of RUNS runs. Kate splits a line longer than its Line Length Limit
# (10,000 characters) and makes the document read-only; one more run on the long line, with
# the limit raised so that the line stays one editable line, shows what that costs ("kate+").
# Usage: kate_compare.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-3}
data=${KELPO_BENCH_DATA:-/tmp/kelpo-bench}
limit=${KELPO_BENCH_LIMIT:-180}  # seconds one program may take to become idle
raised_limit=$((limit < 60 ? limit : 60))  # Kate takes many minutes on the long line as one line
kelpo=$build/src/app/kelpo
for tool in kate Xvfb xdotool xwininfo; do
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

work=$(mktemp -d /tmp/kelpo-kate-compare.XXXXXX)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody holds, then its server, ready once it answers.
display=
for n in $(seq 47 59); do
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
[ -n "$display" ] || { echo "kate_compare: no free X display in :47-:59; skipped"; exit 0; }

mkfifo "$work/tick"
exec {tick}<>"$work/tick"  # read -t on this waits without starting a process

# One run of $1 (kelpo, kate, or kate+ with the line limit raised) on file $2, given $3
# seconds at most: prints "shown paint idle peak" in ms, ms, ms, KB (- for a figure not
# reached).
launch() {
    local name=$1 file=$2 seconds=$3 home cmd t0 now stat cpu last_cpu=-1 last_change shown=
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
    t0=${EPOCHREALTIME/./}  # microseconds
    env -i PATH=/usr/bin:/bin DISPLAY="$display" HOME="$home" XDG_RUNTIME_DIR="$home/run" \
        XDG_CACHE_HOME="$work/cache-${name%+}" LANG="${LANG:-C.UTF-8}" TZ=UTC \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
        QT_LOGGING_RULES=qt.widgets.painting.info=true \
        QT_MESSAGE_PATTERN='%{time yyyy-MM-dd HH:mm:ss.zzz} %{message}' \
        "${cmd[@]}" >"$home/log" 2>&1 &
    app_pid=$!
    last_change=$t0
    while :; do
        now=${EPOCHREALTIME/./}
        read -r stat < "/proc/$app_pid/stat" 2>/dev/null || break
        stat=${stat##*) }  # fields from the state on: utime and stime are the 12th and 13th
        read -r -a f <<< "$stat"
        cpu=$((f[11] + f[12]))
        if [ "$cpu" != "$last_cpu" ]; then last_cpu=$cpu; last_change=$now; fi
        if [ -z "$shown" ] && DISPLAY=$display xdotool search --onlyvisible --pid "$app_pid" >/dev/null 2>&1; then
            shown=$now
        fi
        [ -n "$shown" ] && [ $((now - last_change)) -ge 300000 ] && [ $((now - shown)) -ge 300000 ] && break
        if [ $((now - t0)) -ge $((seconds * 1000000)) ]; then last_change=; break; fi
        read -r -t 0.02 -u "$tick" || true
    done
    local peak
    peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$app_pid/status" 2>/dev/null || echo -)
    kill "$app_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
    local paint=- first
    first=$(grep -m1 -o '^[0-9-]* [0-9:.]* Flushing' "$home/log" | cut -d' ' -f1,2 || true)
    if [ -n "$first" ]; then
        paint=$((($(TZ=UTC date -d "$first" +%s%6N) - t0) / 1000))
    fi
    local idle=- shown_ms=-
    [ -n "$shown" ] && shown_ms=$(((shown - t0) / 1000))
    if [ -n "$shown" ] && [ -n "$last_change" ]; then
        [ "$last_change" -lt "$shown" ] && last_change=$shown
        idle=$(((last_change - t0) / 1000))
    fi
    echo "$shown_ms $paint $idle ${peak:--}"
    rm -rf "$home"
}

median() {  # of the arguments; - when any is -
    local v
    for v in "$@"; do [ "$v" = - ] && { echo -; return; }; done
    printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

echo "kate_compare on $display: $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)," \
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
# Kelpo's goals: the corpus shown and idle within 500 ms, 3x Kate's speed, peak memory within
# 1.5x the file + 80 MB; the long line within 1 s.
awk -v i="${idle_of[kelpo,$corpus]}" -v a="${idle_of[kate,$corpus]}" -v m="${peak_of[kelpo,$corpus]}" \
    -v b="$(stat -c %s "$corpus")" -v l="${idle_of[kelpo,$line]}" 'BEGIN {
        mark = "met"; miss = "MISSED"
        cap = 1.5 * b / 1048576 + 80
        printf "Goals: corpus %s ms <= 500 %s; Kate %s ms >= 3x Kelpo %s; peak %s MB <= %.0f MB %s;" \
               " line %s ms <= 1000 %s\n", i, (i != "-" && i <= 500) ? mark : miss, a,
               (a != "-" && i != "-" && a >= 3 * i) ? mark : miss, m, cap,
               (m != "-" && m <= cap) ? mark : miss, l, (l != "-" && l <= 1000) ? mark : miss }'
