#!/usr/bin/env bash
# The former editor widget (QPlainTextEdit, bench/widget_editor.cpp) beside the view in one
# run: a 100 MB GBK file of short CR LF rows and one line of 20 MB, word wrap on and off; time
# per step and each run's peak memory.
# Usage: view_compare.sh BUILD_DIR [MEGABYTES]   (data in $KELPO_BENCH_DATA)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/bench_files.sh"
bench_setup "$1"
mb=${2:-100}
corpus=$(bench_corpus "$mb")
line=$(bench_long_line)

limit=${KELPO_BENCH_LIMIT:-180}  # seconds a run may take; the former widget needs minutes on the long line
for file in "$corpus" "$line"; do
    for wrap in wrap nowrap; do
        for widget in new old; do
            status=0
            /usr/bin/time -f '  peak memory %M KB' timeout "$limit" \
                stdbuf -oL "$build/bench/view_compare" "$widget" "$file" "$wrap" 2>&1 |
                grep -v XDG_RUNTIME_DIR || status=$?
            [ "$status" = 0 ] || echo "  ($widget on $(basename "$file"), $wrap: stopped after $limit s)"
        done
    done
done
