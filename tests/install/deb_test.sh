#!/usr/bin/env bash
# Builds the .deb from the build folder, checks its Depends and its files, unpacks it with
# dpkg -x and runs kelpo-text --version from it.
set -euo pipefail
build=$1 version=$2 readme=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
debs=("$work"/out/kelpo_"$version"_*.deb)
[ -f "${debs[0]}" ] || { echo "no kelpo_${version}_*.deb made:"; ls "$work/out"; exit 1; }
deb=${debs[0]}
fail=0

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6printsupport6 libqt6core6 qt6-qpa-plugins fonts-noto-cjk \
              qt6-translations-l10n libstdc++6; do
    grep -qw -- "$needed" <<<"$depends" || { echo "Depends lacks $needed"; fail=1; }
done

root="$work/root"
dpkg -x "$deb" "$root"
for f in usr/bin/kelpo usr/bin/kelpo-text \
         usr/share/applications/org.example.kelpo.desktop \
         usr/share/metainfo/org.example.kelpo.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/org.example.kelpo.svg \
         usr/share/icons/hicolor/16x16/apps/org.example.kelpo.png \
         usr/share/icons/hicolor/48x48/apps/org.example.kelpo.png \
         usr/share/icons/hicolor/256x256/apps/org.example.kelpo.png \
         usr/share/man/man1/kelpo.1.gz usr/share/man/man1/kelpo-text.1.gz; do
    [ -f "$root/$f" ] || { echo "missing from the package: /$f"; fail=1; }
done
# What the desktop menu and the file manager read: 墨舟, and kelpo for text files.
entry="$root/usr/share/applications/org.example.kelpo.desktop"
for line in 'Name=墨舟' 'Name[zh_CN]=墨舟' 'Exec=kelpo %f' 'MimeType=text/plain;' 'Icon=org.example.kelpo' \
            'Type=Application'; do
    grep -qxF -- "$line" "$entry" || { echo "the desktop entry lacks the line $line"; fail=1; }
done
grep -q '^Comment=' "$entry" && grep -q '^Comment\[zh_CN\]=' "$entry" ||
    { echo "the desktop entry lacks a Comment in English and in Chinese"; fail=1; }
grep -q '^Categories=.*TextEditor;' "$entry" || { echo "the desktop entry is not in TextEditor"; fail=1; }
# The program looks for its data folder at ../share/kelpo from its own folder.
cmp -s "$readme" "$root/usr/bin/../share/kelpo/Readme.txt" ||
    { echo "/usr/share/kelpo/Readme.txt is not the repository's Readme.txt"; fail=1; }
if dpkg-deb -c "$deb" | grep -E -q '(gtest|gmock|\.a$|/include/)'; then
    echo "the package holds build or test files:"; dpkg-deb -c "$deb" | grep -E '(gtest|gmock|\.a$|/include/)'
    fail=1
fi

got=$("$root/usr/bin/kelpo-text" --version)
[ "$got" = "kelpo-text $version" ] || { echo "kelpo-text --version printed '$got'"; fail=1; }
[ $fail -eq 0 ] && echo "deb: $(basename "$deb") ($(stat -c %s "$deb") bytes) unpacks and runs: $got"
exit $fail
