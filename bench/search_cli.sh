#!/usr/bin/env bash
# kelpo-text find and replace end to end beside grep -obF and sed s///g on the same GBK files,
# in the same run. Prose: rows of about 100 bytes with a 4-byte pattern planted in each (one
# match per 100 bytes). One line: a fifth of the size in hanzi and full-width punctuation
# only, no line break, a match every 100 bytes: no byte there shows where a character starts,
# so find hands the steps the text's boundaries found ahead.
# Usage: bench/search_cli.sh [BUILD_DIR] [MEGABYTES]
set -euo pipefail
bin=${1:-build}/src/cli/kelpo-text
mb=${2:-100}
dir=$(mktemp -d /tmp/kelpo-search-cli-bench.XXXXXX)
trap 'rm -rf "$dir"' EXIT

pattern=$(printf '\xc4\xab\xd6\xdb')  # 墨舟
printf '%s' "$pattern" > "$dir/pattern"

# $1 kind (prose or line), $2 bytes, $3 file
generate() {
    perl -e 'my ($kind, $size) = @ARGV; srand(7); binmode STDOUT;
             my @p = ("\xD6\xD0", "\xCE\xC4", "\xD7\xD6", "\xC4\xE3", "\xA3\xAC", "\xA1\xA3");
             push @p, " ", "ab" if $kind eq "prose";
             my $n = 0;
             while ($n < $size) {
                 my $r = ""; $r .= $p[int rand @p] while length $r < 96;
                 $r .= "\xC4\xAB\xD6\xDB"; $r .= "\r\n" if $kind eq "prose";
                 print $r; $n += length $r; }' "$1" "$2" > "$3"
}

row() {  # label, file, then the command; wall time and MB/s of the file
    local label=$1 file=$2 t0 t1
    shift 2
    t0=$(date +%s.%N)
    "$@" > "$dir/out" 2>/dev/null || true
    t1=$(date +%s.%N)
    LABEL=$label awk -v s="$(stat -c %s "$file")" -v a="$t0" -v b="$t1" \
        'BEGIN { t = b - a; printf "%-40s %8.3f s %8.1f MB/s\n", ENVIRON["LABEL"], t, s / 1048576 / t }'
}

generate prose $((mb * 1048576)) "$dir/prose.txt"
generate line $((mb * 1048576 / 5)) "$dir/line.txt"
echo "prose $(stat -c %s "$dir/prose.txt") bytes, one line $(stat -c %s "$dir/line.txt") bytes"
for f in prose line; do
    in="$dir/$f.txt"
    row "grep -obF ($f)" "$in" env LC_ALL=C grep -obF "$pattern" "$in"
    row "kelpo-text find ($f)" "$in" "$bin" find --pattern-file "$dir/pattern" "$in"
    row "kelpo-text find --up ($f)" "$in" "$bin" find --up --pattern-file "$dir/pattern" "$in"
    row "sed s/P/X/g ($f)" "$in" env LC_ALL=C sed "s/$pattern/X/g" "$in"
    row "kelpo-text replace ($f)" "$in" "$bin" replace --pattern-file "$dir/pattern" --with X "$in"
    row "kelpo-text replace --up ($f)" "$in" "$bin" replace --up --pattern-file "$dir/pattern" \
        --with X "$in"
done
