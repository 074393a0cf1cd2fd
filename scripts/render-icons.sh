#!/usr/bin/env bash
# Renders the program's SVG icon into the PNG sizes of the hicolor theme (data/icons/NxN/).
# Run after changing the SVG and commit the PNGs with it; the build only installs them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
icons="$here/data/icons"
command -v rsvg-convert >/dev/null || { echo "needs rsvg-convert (librsvg2-bin)" >&2; exit 1; }
for size in 16 24 32 48 64 128 256; do
    mkdir -p "$icons/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$icons/org.example.kelpo.svg" \
        -o "$icons/${size}x${size}/org.example.kelpo.png"
done
