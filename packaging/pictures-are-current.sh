#!/usr/bin/env bash
# The pictures kept in the repository are what the program draws now: the page's favicon is
# the scalable icon, and the README's screenshots are the headless program's pages
# (./dev screenshots draws them again).
#   pictures-are-current.sh SOURCE_DIR BUILT_SCALABLE_ICON FIGURINHAS_BINARY
set -euo pipefail
source_dir=$1 icon=$2 binary=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
cmp -s "$icon" "$source_dir/web/favicon.svg" || {
    echo "web/favicon.svg is not the mascot's scalable icon: copy $icon there" >&2
    status=1
}
for name in title:"" form:ENTER run:"ENTER ENTER"; do
    file=${name%%:*}.png
    "$binary" --headless --seed 1 --keys "${name#*:}" --screenshot "$work/$file"
    cmp -s "$work/$file" "$source_dir/docs/screenshots/$file" || {
        echo "docs/screenshots/$file is not what the program draws: run ./dev screenshots" >&2
        status=1
    }
done
exit $status
