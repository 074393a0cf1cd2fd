#!/usr/bin/env bash
# UTF-8 at load and save: a 100 MB UTF-8 file (the GBK corpus converted) through Kelpo's
# conversion in memory, kelpo-text and the editor end to end, beside iconv both ways in the
# same run; then how often GBK text is also valid UTF-8.
# Usage: encoding_io.sh BUILD_DIR   (data in $KELPO_BENCH_DATA)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/bench_files.sh"
bench_setup "$1"
gbk="$data/corpus-utf8-source.txt"
in="$data/corpus-utf8-100.txt"
if [ ! -f "$in" ]; then
    # About 100 MB once in UTF-8, whose Chinese takes three bytes for GBK's two.
    "$build/bench/make_gbk_corpus" 67 "$gbk.raw"
    "$build/src/cli/kelpo-text" normalize -o "$gbk" "$gbk.raw"  # CR LF, so a save is the same
    rm -f "$gbk.raw"
    iconv -f GB18030 -t UTF-8 "$gbk" >"$in"
fi
mb=$(( $(stat -c %s "$in") / 1048576 ))

measure() {  # label, command...
    local label=$1
    shift
    /usr/bin/time -f '%e %M' -o "$data/time.txt" "$@" >/dev/null 2>"$data/stderr.txt" ||
        { echo "$label failed: $(cat "$data/stderr.txt")"; return 0; }
    local out secs kb
    out=$(tail -n 1 "$data/time.txt")
    secs=${out% *} kb=${out#* }
    awk -v l="$label" -v s="$secs" -v k="$kb" -v mb="$mb" \
        'BEGIN { printf "%-34s %7.2f s %8.1f MB/s %8.0f MB peak\n", l, s, (s > 0 ? mb / s : 0), k / 1024 }'
}

cat "$in" "$gbk" >/dev/null  # warm the page cache
echo "file: $in ($mb MB of UTF-8)"
measure "cat" cat "$in"
measure "iconv -f UTF-8 -t GB18030" iconv -f UTF-8 -t GB18030 "$in"
measure "iconv -f GB18030 -t UTF-8" iconv -f GB18030 -t UTF-8 "$gbk"
"$build/bench/encoding_convert" "$in"
measure "kelpo-text normalize (UTF-8)" "$build/src/cli/kelpo-text" normalize "$in"
measure "kelpo-text normalize (GBK)" "$build/src/cli/kelpo-text" normalize "$gbk"
if [ -x "$build/bench/editor_load_save" ]; then
    measure "editor load + save (UTF-8)" "$build/bench/editor_load_save" "$in" "$data/out-editor.txt"
    "$build/bench/editor_load_save" "$in" "$data/out-editor.txt"
    cmp -s "$in" "$data/out-editor.txt" && echo "the editor wrote the file's bytes again"
fi
"$build/bench/gbk_as_utf8" 20
rm -f "$data/out-editor.txt" "$data/time.txt" "$data/stderr.txt"
