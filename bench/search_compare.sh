#!/usr/bin/env bash
# Engine Find Next / Replace All beside grep -c and sed s///g on the same GBK files, same run.
# Usage: bench/search_compare.sh [build-dir]
set -euo pipefail
build=${1:-build}
bench="$build/bench/search_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --dump-corpus="$work"

rare=$(printf '\xc4\xab\xd6\xdb')   # planted 100 times
many=$(printf '\xd6\xdb\xc4\xab')   # planted every 100 bytes

# Best of three wall-clock runs of a command, in seconds.
best() {
    local best_s="" t0 t1 s
    for _ in 1 2 3; do
        t0=$(date +%s.%N)
        "$@" >"$work/out"  # not /dev/null: grep stops at the first match then
        t1=$(date +%s.%N)
        s=$(echo "$t1 - $t0" | bc -l)
        if [[ -z $best_s ]] || (( $(echo "$s < $best_s" | bc -l) )); then best_s=$s; fi
    done
    echo "$best_s"
}

report() {  # name file seconds
    local mb
    mb=$(echo "$(stat -c %s "$2") / 1048576" | bc -l)
    printf '%-44s %8.1f ms %9.0f MB/s\n' "$1" "$(echo "$3 * 1000" | bc -l)" \
        "$(echo "$mb / $3" | bc -l)"
}

echo "== reference tools (LC_ALL=C, best of 3)"
for mb in 10 100; do
    f="$work/search_${mb}mb.txt"
    report "grep -cF rare /$mb" "$f" "$(best env LC_ALL=C grep -cF "$rare" "$f")"
    report "grep -cF many /$mb" "$f" "$(best env LC_ALL=C grep -cF "$many" "$f")"
    report "grep -ciF kelpo /$mb" "$f" "$(best env LC_ALL=C grep -ciF kelpo "$f")"
    report "sed s/rare/X/g /$mb" "$f" "$(best env LC_ALL=C sed "s/$rare/X/g" "$f")"
    report "sed s/many/X/g /$mb" "$f" "$(best env LC_ALL=C sed "s/$many/X/g" "$f")"
done
echo "== engine"
"$bench" --benchmark_filter='FindNext|FindUp|ReplaceAll' --benchmark_min_time=0.3 2>/dev/null
