#!/usr/bin/env bash
# kelpo-text scramble and unscramble end to end at 1x, 10x and 100x the size, beside shuf on
# the same rows in the same run: column modes on rows of 80 bytes and of 64 KB, the row mode
# on short rows up to 10 million of them. Usage: bench/scramble_cli.sh [BUILD_DIR]
set -euo pipefail
bin=${1:-build}/src/cli/kelpo-text
dir=$(mktemp -d /tmp/kelpo-scramble-bench.XXXXXX)
trap 'rm -rf "$dir"' EXIT

# $1 row bytes, $2 rows, $3 file: rows of GBK hanzi (an odd width ends in one ASCII byte).
generate() {
    perl -e 'my ($w, $n) = @ARGV; srand(7); binmode STDOUT;
             for (1 .. $n) { my $r = "";
                 $r .= chr(0xB0 + int rand 39) . chr(0xA1 + int rand 94) while length($r) + 2 <= $w;
                 $r .= "a" if length $r < $w; print $r, "\r\n"; }' "$1" "$2" > "$3"
}

seconds() {  # the command's wall time
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
}

row() {  # label, file, then the command
    local label=$1 file=$2
    shift 2
    local s mb
    s=$(seconds "$@")
    mb=$(echo "$(stat -c %s "$file") / 1048576" | bc -l)
    printf '%-44s %7.1f MB %8.2f s %8.1f MB/s\n' "$label" "$mb" "$s" "$(echo "$mb / $s" | bc -l)"
}

for scale in 1 10 100; do
    generate 80 $((13107 * scale)) "$dir/rows80.txt"
    generate 65536 $((16 * scale)) "$dir/rows64k.txt"
    for f in rows80 rows64k; do
        in="$dir/$f.txt"
        "$bin" scramble --by columns --password 271828 -o "$dir/s.txt" "$in"
        row "shuf ($f, ${scale}x)" "$in" shuf "$in"
        row "scramble --by columns ($f, ${scale}x)" "$in" "$bin" scramble --by columns --password 271828 "$in"
        row "unscramble --by columns ($f, ${scale}x)" "$in" "$bin" unscramble --by columns --password 271828 "$dir/s.txt"
    done
done
for rows in 100000 1000000 10000000; do
    generate 10 "$rows" "$dir/short.txt"
    row "shuf ($rows rows)" "$dir/short.txt" shuf "$dir/short.txt"
    row "scramble --by rows ($rows rows)" "$dir/short.txt" "$bin" scramble --by rows --password 271828 "$dir/short.txt"
done
