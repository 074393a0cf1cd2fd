#!/usr/bin/env bash
# Checks that every C++ file in git follows .clang-format; lists the files that do not and
# exits 1. With --fix, formats them in place instead.
# Usage: scripts/format-check.sh [--fix] [FILE...]   (no FILE: every tracked C++ file)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

fix=0
if [ "${1:-}" = --fix ]; then
    fix=1
    shift
fi
formatter=${CLANG_FORMAT:-clang-format}
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi

if [ $fix -eq 1 ]; then
    "$formatter" -i --style=file "${files[@]}"
    exit 0
fi

bad=0
for f in "${files[@]}"; do
    if ! "$formatter" --dry-run -Werror --style=file "$f" >/dev/null 2>&1; then
        lines=$("$formatter" --style=file "$f" | diff -U0 "$f" - | grep -c '^[-+][^-+]' || true)
        echo "$f: $lines lines differ"
        bad=$((bad + 1))
    fi
done
if [ $bad -gt 0 ]; then
    echo "$bad of ${#files[@]} files differ from .clang-format (scripts/format-check.sh --fix formats them)"
    exit 1
fi
echo "all ${#files[@]} files follow .clang-format"
