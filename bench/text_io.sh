#!/usr/bin/env bash
# Load, normalise and decode a 100 MB GBK file into the editor and save it again, and
# `kelpo-text normalize` on the same file, beside cat and iconv in the same run.
# Usage: text_io.sh BUILD_DIR   (data in $KELPO_BENCH_DATA)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/bench_files.sh"
bench_setup "$1"
in=$(bench_corpus 100)
mb=$(( $(stat -c %s "$in") / 1048576 ))

measure() {  # label, command...
    local label=$1
    shift
    local out
    /usr/bin/time -f '%e %M' -o "$data/time.txt" "$@" >/dev/null 2>"$data/stderr.txt" ||
        { echo "$label failed: $(cat "$data/stderr.txt")"; return 0; }
    out=$(tail -n 1 "$data/time.txt")
    local secs=${out% *} kb=${out#* }
    awk -v l="$label" -v s="$secs" -v k="$kb" -v mb="$mb" \
        'BEGIN { printf "%-34s %7.2f s %8.1f MB/s %8.0f MB peak\n", l, s, (s > 0 ? mb / s : 0), k / 1024 }'
}

cat "$in" >/dev/null  # warm the page cache
echo "file: $in ($mb MB)"
measure "cat" cat "$in"
measure "iconv -f GBK -t UTF-8" iconv -f GBK -t UTF-8 "$in"
measure "kelpo-text normalize (stdout)" "$build/src/cli/kelpo-text" normalize "$in"
measure "kelpo-text normalize -o FILE" "$build/src/cli/kelpo-text" normalize -o "$data/out-cli.txt" "$in"
if [ -x "$build/bench/editor_load_save" ]; then
    measure "editor load + save (offscreen)" "$build/bench/editor_load_save" "$in" "$data/out-editor.txt"
    "$build/bench/editor_load_save" "$in" "$data/out-editor.txt"
    cmp -s "$data/out-cli.txt" "$data/out-editor.txt" && echo "editor and kelpo-text wrote the same bytes"
fi
rm -f "$data/out-cli.txt" "$data/out-editor.txt" "$data/time.txt" "$data/stderr.txt"
