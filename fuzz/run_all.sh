#!/usr/bin/env bash
# Runs every fuzz harness of a build for SECONDS each (30 unless given), starting from its
# checked-in corpus in fuzz/corpus/NAME; new inputs go to BUILD_DIR/fuzz-work/NAME, findings
# to BUILD_DIR/fuzz-findings. Any finding fails the run.
# Usage: run_all.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-30}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
findings="$build/fuzz-findings"
mkdir -p "$findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

status=0
for f in "$build"/fuzz/*_fuzz; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    work="$build/fuzz-work/$name"
    mkdir -p "$work"
    log="$build/fuzz-work/$name.log"
    if "$f" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/$name-" \
        "$work" "$here/corpus/$name" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
        echo "$name: $runs runs in ${seconds} s, $cov, no finding"
    else
        echo "$name: FINDING (see $log and $findings)"
        grep -E 'ERROR|SUMMARY|runtime error|fuzz.cpp:[0-9]+: ' "$log" | head -20
        status=1
    fi
done
exit $status
