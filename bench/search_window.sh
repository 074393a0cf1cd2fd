#!/usr/bin/env bash
# Replace All end to end in the offscreen window (open, Find Next, Replace All, undo) beside
# sed s///g on the same bytes, in the same run. Usage: search_window.sh BUILD_DIR
# (data in $KELPO_BENCH_DATA)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/bench_files.sh"
bench_setup "$1"
[ -x "$build/bench/search_window" ] || { echo "search_window not built (needs KELPO_GUI=ON)"; exit 0; }
pattern=$(printf '\xa1\xa3')  # 。 about once in 50 characters
for mb in 20 100; do
    in=$(bench_corpus "$mb")
    cat "$in" >/dev/null  # warm the page cache
    t0=$(date +%s%N)
    LC_ALL=C sed "s/$pattern/ab/g" "$in" >"$data/sed-out.txt"
    t1=$(date +%s%N)
    echo "$mb MB: sed s/。/ab/g $(( (t1 - t0) / 1000000 )) ms"
    "$build/bench/search_window" "$in" "$pattern" ab 2>/dev/null | sed "s/^/$mb MB: window: /"
done
rm -f "$data/sed-out.txt"
