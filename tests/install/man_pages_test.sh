#!/usr/bin/env bash
# The man pages render without a warning, and kelpo-text's page names every command that
# its --help lists.
set -euo pipefail
kelpo_text=$1 man_dir=$2
fail=0
for page in "$man_dir"/kelpo.1 "$man_dir"/kelpo-text.1; do
    warnings=$(groff -k -man -Tutf8 -ww -z "$page" 2>&1)
    if [ -n "$warnings" ]; then
        echo "$page: groff warns:"; echo "$warnings"; fail=1
    fi
    gzip -dc "$page.gz" | cmp -s - "$page" || { echo "$page.gz is not $page"; fail=1; }
done
rendered=$(groff -k -man -Tutf8 "$man_dir/kelpo-text.1" 2>/dev/null | sed 's/.\x08//g')
verbs=$("$kelpo_text" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\).*/\1/p')
[ -n "$verbs" ] || { echo "no commands found in kelpo-text --help"; exit 1; }
for verb in $verbs; do
    grep -qw -- "$verb" <<<"$rendered" || { echo "kelpo-text.1 does not name the command $verb"; fail=1; }
done
for option in --output --help --version; do
    grep -q -- "$option" <<<"$rendered" || { echo "kelpo-text.1 does not name $option"; fail=1; }
done
[ $fail -eq 0 ] && echo "man pages: $(wc -w <<<"$verbs") commands named, no warnings"
exit $fail
