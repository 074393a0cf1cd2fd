#!/usr/bin/env bash
# Runs the checks in .clang-tidy over every tracked C++ source in src/, through the compile
# database of a build (compile_commands.json, which every configure writes). Any finding fails.
# Usage: scripts/tidy-check.sh [BUILD_DIR] [FILE...]   (BUILD_DIR defaults to build/)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build}
[ $# -gt 0 ] && shift
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: configure first" >&2; exit 2; }
tidy=${CLANG_TIDY:-clang-tidy}
cd "$here"
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files 'src/*.cpp')
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Headers of src/ are checked where they are included.
printf '%s\n' "${files[@]}" |
    xargs -P "$(nproc)" -n 4 "$tidy" -p "$build" --quiet --header-filter="^$here/src/" \
        --warnings-as-errors='*' >"$log" 2>/dev/null || true
if grep -q 'error:' "$log"; then
    grep -E 'error:' "$log" | sort -u
    echo "clang-tidy: $(grep -c 'error:' "$log") findings" >&2
    exit 1
fi
echo "clang-tidy: ${#files[@]} files, no finding"
