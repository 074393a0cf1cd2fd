#!/usr/bin/env bash
# Builds the .deb from the build folder, checks its Depends and its files, unpacks it with
# dpkg -x and runs kelpo-text --version from it; lintian finds no error in it.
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

# The doc folder Debian's tools read: a machine-readable copyright with the cell font's
# licence in full, and a changelog whose last entry is this version.
doc="$root/usr/share/doc/kelpo"
head -1 "$doc/copyright" | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    { echo "/usr/share/doc/kelpo/copyright is not in the machine-readable format"; fail=1; }
grep -qx 'License: OFL-1.1' "$doc/copyright" && grep -q 'SIL OPEN FONT LICENSE Version 1.1' "$doc/copyright" ||
    { echo "the copyright lacks the cell font's licence"; fail=1; }
first=$(gzip -dc "$doc/changelog.gz" | head -1)
[ "$first" = "kelpo ($version) unstable; urgency=medium" ] ||
    { echo "changelog.gz starts with '$first'"; fail=1; }
# The man pages name the files where the package puts them.
for page in kelpo kelpo-text; do
    if gzip -dc "$root/usr/share/man/man1/$page.1.gz" | grep -q '/usr/local'; then
        echo "$page.1 names /usr/local"; fail=1
    fi
done
gzip -dc "$root/usr/share/man/man1/kelpo.1.gz" | grep -qF '/usr/share/kelpo/Readme.txt' ||
    { echo "kelpo.1 does not name /usr/share/kelpo/Readme.txt"; fail=1; }

if command -v lintian >/dev/null; then
    # Errors fail the test; warnings and the rest are shown.
    lintian --no-cfg "$deb" >"$work/lintian.txt" 2>&1 || true
    grep -v 'running with root privileges' "$work/lintian.txt" || true
    grep -q '^E: ' "$work/lintian.txt" && { echo "lintian finds errors in the package"; fail=1; }
else
    echo "the package test needs lintian (Debian package lintian)"; fail=1
fi

got=$("$root/usr/bin/kelpo-text" --version)
[ "$got" = "kelpo-text $version" ] || { echo "kelpo-text --version printed '$got'"; fail=1; }
[ $fail -eq 0 ] && echo "deb: $(basename "$deb") ($(stat -c %s "$deb") bytes) unpacks and runs: $got"
exit $fail
