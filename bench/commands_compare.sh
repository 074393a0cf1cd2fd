#!/usr/bin/env bash
# Each special-processing and scramble command on a 20 MB document end to end in the window
# (gui_commands, offscreen, word wrap off and on) beside the kelpo-text verb that runs the same
# library call on the same bytes, and beside that call alone (command_calls), in one run.
# Documents: the first 20 MB of the 100 MB corpus (short rows), cut after a line break; for
# the turns, which take at most 256 rows, the 20 MB line cut into 256 rows. An unscramble
# takes what its scramble made (in the window the scrambled document, for kelpo-text its
# output file). Each figure is the median of RUNS runs.
# Usage: commands_compare.sh BUILD_DIR [RUNS]   (data and kelpo-text's output in $KELPO_BENCH_DATA)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib/bench_files.sh"
bench_setup "$1"
runs=${2:-3}
limit=${KELPO_BENCH_LIMIT:-180}  # seconds one window run may take
cli=$build/src/cli/kelpo-text
if [ ! -x "$build/bench/gui_commands" ]; then
    echo "commands_compare: no $build/bench/gui_commands (a build without the window?); skipped"
    exit 0
fi
password=271828  # the one gui_commands and command_calls answer with

corpus=$(bench_corpus 100)
line=$(bench_long_line)
doc="$data/corpus-100-first20.txt"
[ -f "$doc" ] || head -c 20971520 "$corpus" | perl -0777 -pe 's/[^\n]*\z//' > "$doc"
grid="$data/line-20-256rows.txt"
if [ ! -f "$grid" ]; then  # 256 rows of whole GBK characters
    perl -0777 -ne 'binmode STDOUT; my $c = qr/[\x81-\xFE][\x40-\xFE]|[\x00-\x80\xFF]/s;
        my $n = () = /$c/g; my $w = int(($n + 255) / 256);
        print "$1\r\n" while /\G((?:$c){1,$w})/g' "$line" > "$grid"
fi
out="$data/commands-compare"
mkdir -p "$out"

# menu item | kelpo-text verb and options | its input (doc, grid, or the output of a verb)
commands=(
    "n_dec_empty_space|remove-spaces|doc"
    "n_add_empty_list|add-columns|doc"
    "n_dec_empty_line|remove-lines|doc"
    "n_add_empty_line|add-lines|doc"
    "n_mirr_txt|mirror|doc"
    "n_undo_txt||"
    "N_break_list|scramble --by columns|doc"
    "N_unbreak_list|unscramble --by columns|scramble --by columns"
    "N_break_array|scramble --by rows|doc"
    "N_unbreak_array|unscramble --by rows|scramble --by rows"
    "n_h2v_txt|h2v|grid"
    "n_v2h_txt|v2h|grid"
)
doc_items=(n_dec_empty_space n_add_empty_list n_dec_empty_line n_add_empty_line n_mirr_txt
           +n_undo_txt N_break_list +N_unbreak_list N_break_array +N_unbreak_array)
doc_verbs=(remove-spaces add-columns remove-lines add-lines mirror scramble-columns
           +unscramble-columns scramble-rows +unscramble-rows)

median() {
    printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}
name_of() { echo "$1" | tr ' ' '_' | tr -d -- '-'; }  # a file name for a verb and its options

declare -A ms bytes  # by "window-wrap/ITEM", "window-nowrap/ITEM", "call/VERB", "cli/VERB"

# $1 key prefix, then the command: every "NAME ms ... (N bytes)" line it prints, kept by NAME.
collect() {
    local prefix=$1
    shift
    local status=0
    timeout "$limit" "$@" > "$out/run.txt" 2> "$out/run.err" || status=$?
    [ "$status" = 0 ] || echo "  ($* stopped: status $status)"
    grep -E '^(error|box):' "$out/run.txt" | sed 's/^/  /' || true
    while read -r name value unit rest; do
        [ "$unit" = ms ] || continue
        ms[$prefix/$name]+="$value " bytes[$prefix/$name]=$(echo "$rest" | tr -dc 0-9)
    done < "$out/run.txt"
}

for _ in $(seq "$runs"); do
    for wrap in nowrap wrap; do
        collect "window-$wrap" "$build/bench/gui_commands" "$doc" "$wrap" "${doc_items[@]}"
        collect "window-$wrap" "$build/bench/gui_commands" "$grid" "$wrap" n_h2v_txt n_v2h_txt
    done
    collect call "$build/bench/command_calls" "$doc" "${doc_verbs[@]}"
    collect call "$build/bench/command_calls" "$grid" h2v v2h
    for c in "${commands[@]}"; do
        IFS='|' read -r item verb input <<< "$c"
        [ -n "$verb" ] || continue
        case $input in
            doc) in=$doc ;;
            grid) in=$grid ;;
            *) in="$out/$(name_of "$input").txt" ;;
        esac
        dest="$out/$(name_of "$verb").txt"
        read -r -a args <<< "$verb"
        [[ $verb == *scramble* ]] && args+=(--password "$password")
        t0=${EPOCHREALTIME/./}
        rm -f "$dest"
        "$cli" "${args[@]}" -o "$dest" "$in" 2> "$out/run.err" || true
        t1=${EPOCHREALTIME/./}
        if [ ! -f "$dest" ]; then
            echo "  kelpo-text $verb: $(head -1 "$out/run.err")"
            continue
        fi
        key=cli/$(name_of "$verb")
        ms[$key]+="$(awk -v d=$((t1 - t0)) 'BEGIN { printf "%.1f", d / 1000 }') "
        bytes[$key]=$(stat -c %s "$dest")
    done
done

call_name() {  # command_calls' name for a kelpo-text verb and its options
    case $1 in
        "scramble --by columns") echo scramble-columns ;;
        "unscramble --by columns") echo unscramble-columns ;;
        "scramble --by rows") echo scramble-rows ;;
        "unscramble --by rows") echo unscramble-rows ;;
        *) echo "$1" ;;
    esac
}

echo "commands_compare: $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg); $(basename "$doc")" \
     "$(stat -c %s "$doc") bytes, $(basename "$grid") $(stat -c %s "$grid") bytes; median of $runs"
echo "window: menu command to result shown (rows out, command, rows back in, repaint);"
echo "kelpo-text: the whole process, reading the file and writing the result file included;"
echo "call: the library call alone. Ratio: window / kelpo-text, * above the 1.5x limit,"
echo "(size) when the window's result has another size than kelpo-text's (wrap on takes display rows)."

# $1 window ms, $2 window result bytes, $3 kelpo-text ms, $4 kelpo-text result bytes
ratio() {
    awk -v w="$1" -v k="$3" -v same="$([ "$2" = "$4" ] && echo 1)" 'BEGIN {
        if (w == "-" || k <= 0) { print "-"; exit }
        r = w / k; printf "%.2f%s%s", r, (r > 1.5 ? "*" : ""), (same ? "" : " (size)") }'
}
printf '%-18s %-23s %9s %9s %10s %8s %13s %13s\n' command "kelpo-text verb" "wrap off" "wrap on" \
    kelpo-text call "ratio off" "ratio on"
for c in "${commands[@]}"; do
    IFS='|' read -r item verb input <<< "$c"
    off=$(median ${ms[window-nowrap/$item]:--})
    on=$(median ${ms[window-wrap/$item]:--})
    if [ -z "$verb" ]; then
        printf '%-18s %-23s %9s %9s %10s %8s %13s %13s\n' "$item" "(none: restore)" "$off" "$on" - - - -
        continue
    fi
    key=cli/$(name_of "$verb")
    t=$(median ${ms[$key]:--})
    lib=$(median ${ms[call/$(call_name "$verb")]:--})
    printf '%-18s %-23s %9s %9s %10s %8s %13s %13s\n' "$item" "$verb" "$off" "$on" "$t" "$lib" \
        "$(ratio "$off" "${bytes[window-nowrap/$item]:-}" "$t" "${bytes[$key]}")" \
        "$(ratio "$on" "${bytes[window-wrap/$item]:-}" "$t" "${bytes[$key]}")"
done
