#!/usr/bin/env bash
# The recovery journal's cost and the save that needs no second copy of the text:
# - journal_cost: a keystroke with and without the journal, a whole-text command on 100 MB
#   and the time until its snapshot is on the disk;
# - a 200 MB document saved by the window under `ulimit -v` of 1.2 times the address space
#   it had once loaded, as it saves now (pieces) and as it used to (whole), in the same run.
# Usage: journal.sh BUILD_DIR [MEGABYTES (200)]
set -euo pipefail
build=$(cd "$1" && pwd)
mb=${2:-200}
data=${KELPO_BENCH_DATA:-/tmp/kelpo-bench}
mkdir -p "$data"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
export XDG_STATE_HOME=$state

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
"$build/bench/journal_cost" "$state" 100

corpus="$data/gbk-$mb.txt"
[ -f "$corpus" ] || "$build/bench/make_gbk_corpus" "$mb" "$corpus"
work="$data/save-under-limit.txt"
cp "$corpus" "$work"
loaded=$("$build/bench/save_under_limit" "$work" pieces | sed -n 's/^loaded: VmSize \([0-9]*\) kB$/\1/p')
limit=$((loaded * 12 / 10))
echo "$mb MB: address space once loaded ${loaded} kB; limit ${limit} kB"
for mode in pieces whole; do
    cp "$corpus" "$work"
    (ulimit -v "$limit"; "$build/bench/save_under_limit" "$work" "$mode" | grep -v '^loaded') || true
done
rm -f "$work"
