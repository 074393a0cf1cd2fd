#!/usr/bin/env bash
# A 100 MB GBK file read and loaded into the document (time and peak memory) beside cat
# reading the same file in the same run. Usage: document_load.sh BUILD_DIR
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/bench_files.sh"
bench_setup "$1"
in=$(bench_corpus 100)
cat "$in" >/dev/null  # warm the page cache
echo "file: $in ($(( $(stat -c %s "$in") / 1048576 )) MB)"
for run in 1 2 3; do
    t0=$(date +%s%N)
    cat "$in" >/dev/null
    t1=$(date +%s%N)
    echo "cat: $(( (t1 - t0) / 1000000 )) ms"
done
for run in 1 2 3; do "$build/bench/document_load" "$in"; done
