#!/usr/bin/env bash
# A translation against the messages of the sources: every message translated (none empty,
# none fuzzy), the placeholders of each translation fitting its English, and nothing kept
# that the sources no longer say.
#   check.sh BUILD/po/figurinhas.pot po/LANGUAGE.po
set -euo pipefail
template=$1
translations=$2
name=$(basename "$translations")
merged=$(mktemp)
trap 'rm -f "$merged"' EXIT

fail() {
    echo "po check: $*" >&2
    echo "po check: run 'cmake --build build --target figurinhas_po_update', then translate" \
        "the empty and fuzzy entries of po/$name and drop their '#, fuzzy' marks" >&2
    exit 1
}

statistics=$(msgfmt --check --statistics --output-file=/dev/null "$translations" 2>&1) ||
    fail "$name does not compile cleanly: $statistics"
echo "po check: $name: $statistics"
case $statistics in
    *fuzzy* | *untranslated*) fail "$name has entries still to translate" ;;
esac
# Names each message of the sources that the translation lacks or leaves untranslated.
msgcmp "$translations" "$template" 2> >(grep -v 'warning: this message is not used' >&2) ||
    fail "messages of the sources without a translation in $name"
msgmerge --quiet --no-wrap --output-file="$merged" "$translations" "$template"
obsolete=$(msgattrib --only-obsolete --no-wrap "$merged")
[ -z "$obsolete" ] || fail "$name keeps messages the sources no longer have:"$'\n'"$obsolete"
echo "po check: every message of the sources has its translation in $name"
