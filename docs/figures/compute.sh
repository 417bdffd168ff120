#!/usr/bin/env bash
# Prints the words of README.md that quote the program's figures, each figure computed by its
# seeded command (docs/figures/figures.tsv), one line each.
#   compute.sh PATH/TO/figurinhas
set -euo pipefail
binary=${1:?usage: compute.sh PATH/TO/figurinhas}
table="$(cd "$(dirname "$0")" && pwd)/figures.tsv"

while IFS=$'\t' read -r words format pattern arguments; do
    case $words in '#'* | '') continue ;; esac
    # The arguments are the table's own words, split as a shell would split them.
    read -r -a argv <<<"$arguments"
    output=$(env -i LC_ALL=C "$binary" "${argv[@]}")
    line=$(grep -E -m1 "$pattern" <<<"$output") || {
        echo "compute.sh: no line of 'figurinhas $arguments' matches: $pattern" >&2
        exit 1
    }
    figure=$(sed -E "s/.*${pattern#^}.*/\\1/" <<<"$line")
    # shellcheck disable=SC2059  # the table gives each figure's format
    figure=$(printf "$format" "$figure")
    echo "${words//@/$figure}"
done <"$table"
