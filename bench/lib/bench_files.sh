# What the end-to-end benchmarks share: their set-up, and the files several of them read, made
# once in $data and reused while they exist. Source it, then call bench_setup BUILD_DIR; each
# file function prints the file's path.

# Sets build (absolute) and data ($KELPO_BENCH_DATA, made), and puts Qt on the offscreen
# platform unless another is chosen.
bench_setup() {
    build=$(cd "$1" && pwd)
    data=${KELPO_BENCH_DATA:-/tmp/kelpo-bench}
    mkdir -p "$data"
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
}

# The GBK corpus of about $1 MB in short rows (CR LF, one row in ten ending in a lone LF).
bench_corpus() {
    local f="$data/corpus-$1.txt"
    [ -f "$f" ] || "$build/bench/make_gbk_corpus" "$1" "$f"
    echo "$f"
}

# One row: the 100 MB corpus's first 20 MB with its breaks made spaces.
bench_long_line() {
    local f="$data/line-20.txt"
    [ -f "$f" ] || head -c 20971520 "$(bench_corpus 100)" | tr '\r\n' '  ' > "$f"
    echo "$f"
}

# For a script that drives windows under Xvfb beside Kate, named $1: ends the script with a
# note (status 0) when one of the tools after it or $kelpo is missing, and sets display to a
# display number no server holds.
bench_window_tools() {
    local name=$1 tool n
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$name: $tool is missing; skipped"; exit 0; }
    done
    [ -x "$kelpo" ] || { echo "$name: no $kelpo; skipped"; exit 0; }
    for n in $(shuf -i 100-199 -n 20); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=:$n; break; }
    done
}
