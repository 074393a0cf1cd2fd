#!/usr/bin/env bash
# kelpo-text's verbs on a 100 MB GBK file beside the Unix tool doing the nearest thing, all in
# one run: output to a file, the median wall time of 3 runs, the peak memory of the runs
# (/usr/bin/time). Prints one table with every ratio and its goal, and the machine's load: once
# on every core, once with both sides pinned to cores 0 and 1. Then the peak memory of every
# verb that streams on a 1 GB input and on one line of 200 MB.
# Usage: text_tools.sh BUILD_DIR [MEGABYTES] [BIG_MEGABYTES]   (data in $KELPO_BENCH_DATA)
set -euo pipefail
build=$1
mb=${2:-100}
big_mb=${3:-1024}
bin="$build/src/cli/kelpo-text"
data=${KELPO_BENCH_DATA:-/tmp/kelpo-bench}
mkdir -p "$data"
in="$data/corpus-$mb.txt"
[ -f "$in" ] || "$build/bench/make_gbk_corpus" "$mb" "$in"
# At most 256 rows for h2v and v2h: the same bytes without their breaks, in 256 rows.
grid="$data/grid-$mb.txt"
[ -f "$grid" ] || perl -e 'local $/; binmode STDIN; binmode STDOUT; my $t = <STDIN>;
    $t =~ s/[\r\n]//g; my $w = int(length($t) / 256); $w -= $w % 2;
    print substr($t, $_ * $w, $w), "\r\n" for 0 .. 255;' < "$in" > "$grid"
out="$data/tools-out.txt"
trap 'rm -f "$out" "$data/tools-time.txt"' EXIT
comma=$(printf '\xa3\xac')  # ，, about 4 million times in the corpus
word=$(printf '\xc4\xab\xd6\xdb')  # 墨舟, a handful of times

# Runs the command 3 times with its output in $out; sets secs (median) and peak (MB, largest).
# $pin runs it on two cores.
pin=()
measure() {
    local times=() kb=0 t0 t1 k
    for _ in 1 2 3; do
        t0=$(date +%s%N)
        "${pin[@]}" /usr/bin/time -f '%M' -o "$data/tools-time.txt" "$@" > "$out" 2>/dev/null || true
        t1=$(date +%s%N)
        times+=($(( (t1 - t0) / 1000 )))
        k=$(tail -n 1 "$data/tools-time.txt")
        [ "$k" -gt "$kb" ] && kb=$k
    done
    secs=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p | awk '{ printf "%.3f", $1 / 1e6 }')
    peak=$(awk -v k="$kb" 'BEGIN { printf "%.0f", k / 1024 }')
}

# $1 verb label, $2 input, $3 reference label, $4 goal (max ratio, or "-" to report only),
# $5 memory goal (max peak / input: "2" or "1+" for 1x plus a small constant, or "32M": at
# most 32 MB whatever the input), then the
# kelpo-text arguments, "--", and the reference command.
row() {
    local label=$1 file=$2 ref=$3 goal=$4 memgoal=$5
    shift 5
    local args=()
    while [ "$1" != "--" ]; do args+=("$1"); shift; done
    shift
    measure "$bin" "${args[@]}" "$file"
    local ks=$secs kp=$peak
    # A reference already measured in this run is not measured again.
    local key="$*"
    if [ -z "${ref_secs[$key]:-}" ]; then
        measure "$@"
        ref_secs[$key]=$secs
        ref_peak[$key]=$peak
    fi
    local rs=${ref_secs[$key]} rp=${ref_peak[$key]}
    local size
    size=$(stat -c %s "$file")
    awk -v l="$label" -v r="$ref" -v ks="$ks" -v rs="$rs" -v kp="$kp" -v rp="$rp" \
        -v g="$goal" -v mg="$memgoal" -v size="$size" 'BEGIN {
        ratio = ks / (rs > 0 ? rs : 0.001); mem = kp * 1048576 / size;
        speed = g == "-" ? "report" : (ratio <= g ? "met" : "MISSED");
        memok = mg == "32M" ? (kp <= 32) : mg == "1+" ? (kp * 1048576 <= size + 16 * 1048576) : (mem <= mg);
        printf "%-22s %7.3f s %5d MB | %-28s %7.3f s %5d MB | %6.2fx  goal %-4s %-6s | mem %4.2fx goal %-2s %s\n",
            l, ks, kp, r, rs, rp, ratio, (g == "-" ? "-" : g "x"), speed, mem, mg "x",
            (memok ? "met" : "MISSED") }'
}

cat "$in" "$grid" > /dev/null  # warm the page cache
echo "file: $in ($(stat -c %s "$in") bytes), grid: $grid ($(stat -c %s "$grid") bytes)"
export LC_ALL=C
swap='s/\(.\)\(.\)/\2\1/g'
table() {
    declare -gA ref_secs=() ref_peak=()
    echo "load before: $(cut -d ' ' -f 1-3 /proc/loadavg) on $(nproc) cores"
    row normalize "$in" "cat" 1.5 32M normalize -- cat "$in"
    row remove-spaces "$in" "tr -d ' \t'" 1 32M remove-spaces -- sh -c 'tr -d " \t" < "$0"' "$in"
    row remove-lines "$in" "sed '/^[ \t\r]*\$/d'" 1 32M remove-lines -- sed '/^[ \t\r]*$/d' "$in"
    row add-lines "$in" "sed G" 1 32M add-lines -- sed G "$in"
    row add-columns "$in" "sed 's/../&  /g'" 1 32M add-columns -- sed 's/../&  /g' "$in"
    row "scramble --by rows" "$in" "shuf" 1 2 scramble --by rows --password 2718 -- shuf "$in"
    row "unscramble --by rows" "$in" "shuf" 1 2 unscramble --by rows --password 2718 -- shuf "$in"
    row "find ，" "$in" "grep -c -F ，" 1 32M find --pattern "，" -- grep -c -F "$comma" "$in"
    row "find ，" "$in" "grep -obF ，" 1 32M find --pattern "，" -- grep -obF "$comma" "$in"
    row "find 墨舟" "$in" "grep -c -F 墨舟" 1 32M find --pattern "墨舟" -- grep -c -F "$word" "$in"
    row "find 墨舟" "$in" "grep -obF 墨舟" 1 32M find --pattern "墨舟" -- grep -obF "$word" "$in"
    row "replace 墨舟 X" "$in" "sed s/墨舟/X/g" 1 32M replace --pattern "墨舟" --with X -- sed "s/$word/X/g" "$in"
    row "replace ， X" "$in" "sed s/，/X/g" 1 32M replace --pattern "，" --with X -- sed "s/$comma/X/g" "$in"
    row mirror "$in" "sed (swap byte pairs)" 1 32M mirror -- sed "$swap" "$in"
    row "scramble --by columns" "$in" "sed (swap byte pairs)" 1 32M scramble --by columns --password 2718 \
        -- sed "$swap" "$in"
    row "unscramble --by columns" "$in" "sed (swap byte pairs)" 1 32M unscramble --by columns --password 2718 \
        -- sed "$swap" "$in"
    row "h2v (grid)" "$grid" "sed (swap byte pairs, grid)" - 2 h2v -- sed "$swap" "$grid"
    row "v2h (grid)" "$grid" "sed (swap byte pairs, grid)" - 2 v2h -- sed "$swap" "$grid"
    echo "load after: $(cut -d ' ' -f 1-3 /proc/loadavg)"
}
echo "== every core"
pin=()
table
echo "== pinned to cores 0 and 1 (taskset -c 0,1)"
pin=(taskset -c 0,1)
table
pin=()

# Peak memory of the streamed verbs, whatever the input's size: a large corpus, and one line
# of 200 MB (normalize, find and replace never hold a row; the others hold the one line).
big="$data/corpus-$big_mb.txt"
[ -f "$big" ] || "$build/bench/make_gbk_corpus" "$big_mb" "$big"
line="$data/line-200.txt"
[ -f "$line" ] || head -c $((200 << 20)) "$big" | tr -d '\r\n' > "$line"
peak_of() {
    /usr/bin/time -f '%M' -o "$data/tools-time.txt" "$bin" "$@" > /dev/null 2>&1 || true
    awk -v k="$(tail -n 1 "$data/tools-time.txt")" 'BEGIN { printf "%.0f", k / 1024 }'
}
for file in "$big" "$line"; do
    echo "peak memory on $file ($(stat -c %s "$file") bytes):"
    for verb in normalize remove-spaces remove-lines add-lines add-columns mirror \
                "scramble --by columns --password 2718" "unscramble --by columns --password 2718" \
                "find --pattern ，" "replace --pattern ， --with X"; do
        # shellcheck disable=SC2086
        kp=$(peak_of $verb "$file")
        goal=$([ "$file" = "$big" ] || [[ "$verb" =~ ^(normalize|find|replace) ]] && echo 32 || echo -)
        verdict=$([ "$goal" = - ] && echo report || { [ "$kp" -le 32 ] && echo met || echo MISSED; })
        printf '  %-44s %6d MB  goal %-3s %s\n' "$verb" "$kp" "$goal" "$verdict"
    done
done
