#!/usr/bin/env bash
# The web page beside kelpo-text: time to ready, size, every command on 10 MB, tab memory.
# Usage: web_page.sh BUILD_DIR   (kelpo-text from BUILD_DIR; the page from build-web/, built
# by `bash scripts/kelpo.sh web`; puppeteer-core from `npm ci`)
set -euo pipefail
build=$(cd "$1" && pwd)
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ ! -f "$top/build-web/index.html" ] || [ ! -d "$top/node_modules/puppeteer-core" ]; then
    echo "skipped: build the page (bash scripts/kelpo.sh web) and run npm ci first"
    exit 0
fi
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
node "$top/bench/web_page.js" "$top/build-web/index.html" "$build/src/cli/kelpo-text" \
    "${KELPO_BENCH_DATA:-/tmp/kelpo-bench}"
