#!/bin/sh
# End-to-end speed of the special kelpo-text verbs beside tr and sed on the same files, in
# the same run. Usage: bench/reshape_cli.sh [BUILD_DIR] [MEGABYTES]
# Prose: GBK rows of 20-100 bytes with punctuation, spaces, tabs and blank rows.
# Grid (for h2v and v2h, which take at most 256 rows): 256 rows of MEGABYTES/256 each.
set -eu

bin=${1:-build}/src/cli/kelpo-text
mb=${2:-20}
dir=$(mktemp -d /tmp/kelpo-reshape-bench.XXXXXX)
trap 'rm -rf "$dir"' EXIT INT TERM

# $1 kind (prose or grid), $2 bytes, $3 output file
generate() {
    perl -e '
        my ($kind, $size) = @ARGV;
        srand(42);
        my @p = ("\xD6\xD0", "\xCE\xC4", "\xD7\xD6", "\xC4\xE3", "\xBA\xC3", "\xCA\xE9",
                 "\xA3\xAC", "\xA1\xA3", "\xA1\xB0", "\xA1\xB1", "\xA3\xA8", "\xA3\xA9",
                 " ", "ab", "\t", "(");
        binmode STDOUT;
        sub row { my $w = shift; my $r = ""; $r .= $p[int rand @p] while length $r < $w; $r }
        if ($kind eq "grid") {
            print row($size / 256 - 2), "\r\n" for 1 .. 256;
        } else {
            my $n = 0;
            while ($n < $size) {
                my $r = rand() < 0.125 ? "  \t" : row(20 + int rand 80);
                print $r, "\r\n";
                $n += length($r) + 2;
            }
        }' "$1" "$2" > "$3"
}

now() { date +%s.%N; }

# $1 label, $2 input, then the command; prints MB/s of the input size.
measure() {
    label=$1 input=$2
    shift 2
    start=$(now)
    "$@" < "$input" > "$dir/out"
    end=$(now)
    size=$(wc -c < "$input")
    LABEL=$label awk -v s="$size" -v a="$start" -v b="$end" \
        'BEGIN { t = b - a; printf "%-34s %8.1f MB/s %8.3f s\n", ENVIRON["LABEL"], s / 1048576 / t, t }'
}

bytes=$((mb * 1048576))
generate prose "$bytes" "$dir/prose.txt"
generate grid "$bytes" "$dir/grid.txt"
echo "prose $(wc -c < "$dir/prose.txt") bytes, grid $(wc -c < "$dir/grid.txt") bytes"

measure "tr -d ' \t'"                "$dir/prose.txt" tr -d ' \t'
measure "sed '/^[ \t\r]*\$/d'"        "$dir/prose.txt" sed '/^[ \t\r]*$/d'
measure "kelpo-text normalize"    "$dir/prose.txt" "$bin" normalize
measure "kelpo-text remove-spaces" "$dir/prose.txt" "$bin" remove-spaces
measure "kelpo-text remove-lines" "$dir/prose.txt" "$bin" remove-lines
measure "kelpo-text add-lines"    "$dir/prose.txt" "$bin" add-lines
measure "kelpo-text add-columns"  "$dir/prose.txt" "$bin" add-columns
measure "kelpo-text mirror"       "$dir/prose.txt" "$bin" mirror
measure "tr -d ' \t' (grid)"         "$dir/grid.txt" tr -d ' \t'
measure "sed '/^[ \t\r]*\$/d' (grid)"  "$dir/grid.txt" sed '/^[ \t\r]*$/d'
measure "kelpo-text h2v (grid)"      "$dir/grid.txt" "$bin" h2v
measure "kelpo-text v2h (grid)"      "$dir/grid.txt" "$bin" v2h
