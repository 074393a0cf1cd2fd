#!/usr/bin/env bash
# Runs every benchmark: the Google Benchmark binaries (document_bench among them), then each
# end-to-end script beside this one (document_load.sh among them).
# Usage: run_all.sh BUILD_DIR [FILTER]   (FILTER picks benchmark binaries and scripts by name)
set -euo pipefail
build=$(cd "$1" && pwd)
filter=${2:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export KELPO_BENCH_DATA=${KELPO_BENCH_DATA:-/tmp/kelpo-bench}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -p "$KELPO_BENCH_DATA"
# Windows that end with unsaved edits keep a journal: the benchmarks' go to a folder of
# their own, not the user's.
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
export XDG_STATE_HOME=$state

for b in "$build"/bench/*_bench; do
    [ -x "$b" ] || continue
    [[ -n "$filter" && "$(basename "$b")" != *"$filter"* ]] && continue
    echo "== $(basename "$b")"
    "$b" --benchmark_counters_tabular=true
done
for s in "$here"/*.sh; do
    [ "$(basename "$s")" = run_all.sh ] && continue
    [[ -n "$filter" && "$(basename "$s")" != *"$filter"* ]] && continue
    echo "== $(basename "$s")"
    bash "$s" "$build"
done
