#!/usr/bin/env bash
# The metainfo's screenshots are the README's pictures, and it states the licence and the
# release of this version.
set -euo pipefail
metainfo=$1 source=$2 version=$3
fail=0
images=$(sed -n 's|.*<image>https://kelpo.example.org/\(.*\)</image>.*|\1|p' "$metainfo")
[ -n "$images" ] || { echo "the metainfo has no screenshots"; exit 1; }
for image in $images; do
    [ -f "$source/$image" ] || { echo "screenshot $image is not in the repository"; fail=1; }
    grep -qF "($image)" "$source/README.md" || { echo "screenshot $image is not one of the README's pictures"; fail=1; }
done
for picture in $(grep -o '(docs/[^)]*\.png)' "$source/README.md" | tr -d '()'); do
    grep -qxF "$picture" <<<"$images" ||
        { echo "the README's picture $picture is no screenshot"; fail=1; }
done
grep -q '<project_license>' "$metainfo" || { echo "no project_license"; fail=1; }
grep -q '<content_rating type="oars-1.1"/>' "$metainfo" || { echo "no OARS content rating"; fail=1; }
grep -q "<release version=\"$version\"" "$metainfo" || { echo "no release $version"; fail=1; }
[ $fail -eq 0 ] && echo "metainfo: $(wc -w <<<"$images") screenshots, all the README's pictures"
exit $fail
