#!/usr/bin/env bash
# kelpo-text's verbs on a 100 MB GBK file beside the Unix tool doing the nearest thing, all in
# one run: output to a file, the median wall time of 3 runs, the peak memory of the runs
# (/usr/bin/time). Prints one table with every ratio and its goal, and the machine's load.
# Usage: text_tools.sh BUILD_DIR [MEGABYTES]   (data in $KELPO_BENCH_DATA)
set -euo pipefail
build=$1
mb=${2:-100}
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
measure() {
    local times=() kb=0 t0 t1 k
    for _ in 1 2 3; do
        t0=$(date +%s%N)
        /usr/bin/time -f '%M' -o "$data/tools-time.txt" "$@" > "$out" 2>/dev/null || true
        t1=$(date +%s%N)
        times+=($(( (t1 - t0) / 1000 )))
        k=$(tail -n 1 "$data/tools-time.txt")
        [ "$k" -gt "$kb" ] && kb=$k
    done
    secs=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p | awk '{ printf "%.3f", $1 / 1e6 }')
    peak=$(awk -v k="$kb" 'BEGIN { printf "%.0f", k / 1024 }')
}

# $1 verb label, $2 input, $3 reference label, $4 goal (max ratio, or "-" to report only),
# $5 memory goal (max peak / input: "2" or "1+" for 1x plus a small constant), then the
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
        memok = mg == "1+" ? (kp * 1048576 <= size + 16 * 1048576) : (mem <= mg);
        printf "%-22s %7.3f s %5d MB | %-28s %7.3f s %5d MB | %6.2fx  goal %-4s %-6s | mem %4.2fx goal %-2s %s\n",
            l, ks, kp, r, rs, rp, ratio, (g == "-" ? "-" : g "x"), speed, mem, mg "x",
            (memok ? "met" : "MISSED") }'
}

declare -A ref_secs ref_peak
cat "$in" "$grid" > /dev/null  # warm the page cache
echo "file: $in ($(stat -c %s "$in") bytes), grid: $grid ($(stat -c %s "$grid") bytes)"
echo "load before: $(cut -d ' ' -f 1-3 /proc/loadavg) on $(nproc) cores"
export LC_ALL=C
swap='s/\(.\)\(.\)/\2\1/g'
row normalize "$in" "cat" 2 1+ normalize -- cat "$in"
row remove-spaces "$in" "tr -d ' \t'" 1 1+ remove-spaces -- sh -c 'tr -d " \t" < "$0"' "$in"
row remove-lines "$in" "sed '/^[ \t\r]*\$/d'" 1 1+ remove-lines -- sed '/^[ \t\r]*$/d' "$in"
row add-lines "$in" "sed G" 1 1+ add-lines -- sed G "$in"
row add-columns "$in" "sed 's/../&  /g'" 1 1+ add-columns -- sed 's/../&  /g' "$in"
row "scramble --by rows" "$in" "shuf" 1 2 scramble --by rows --password 2718 -- shuf "$in"
row "unscramble --by rows" "$in" "shuf" 1 2 unscramble --by rows --password 2718 -- shuf "$in"
row "find ，" "$in" "grep -c -F ，" 1 2 find --pattern "，" -- grep -c -F "$comma" "$in"
row "find 墨舟" "$in" "grep -c -F 墨舟" 1 2 find --pattern "墨舟" -- grep -c -F "$word" "$in"
row "replace 墨舟 X" "$in" "sed s/墨舟/X/g" 1 2 replace --pattern "墨舟" --with X -- sed "s/$word/X/g" "$in"
row "replace ， X" "$in" "sed s/，/X/g" 1 2 replace --pattern "，" --with X -- sed "s/$comma/X/g" "$in"
row mirror "$in" "sed (swap byte pairs)" - 2 mirror -- sed "$swap" "$in"
row "scramble --by columns" "$in" "sed (swap byte pairs)" - 2 scramble --by columns --password 2718 \
    -- sed "$swap" "$in"
row "h2v (grid)" "$grid" "sed (swap byte pairs, grid)" - 2 h2v -- sed "$swap" "$grid"
row "v2h (grid)" "$grid" "sed (swap byte pairs, grid)" - 2 v2h -- sed "$swap" "$grid"
echo "load after: $(cut -d ' ' -f 1-3 /proc/loadavg)"
