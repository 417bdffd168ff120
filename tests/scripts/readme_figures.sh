#!/usr/bin/env bash
# README.md's figures are the program's: each line docs/figures/compute.sh prints (the
# README's words with a figure computed by its seeded command) is in README.md, read with
# its line breaks and runs of blanks as single blanks.
set -euo pipefail
binary=${1:?usage: readme_figures.sh PATH/TO/figurinhas}
root=$(cd "$(dirname "$0")/../.." && pwd)

readme=$(tr '\n' ' ' <"$root/README.md" | tr -s ' ')
lines=$(bash "$root/docs/figures/compute.sh" "$binary")
missing=0
while IFS= read -r words; do
    if [[ $readme != *"$words"* ]]; then
        echo "README.md does not say what the program computes: $words" >&2
        missing=1
    fi
done <<<"$lines"
[ "$missing" -eq 0 ] || {
    echo "readme figures: correct README.md, or the command in docs/figures/figures.tsv" >&2
    exit 1
}
echo "readme figures: $(wc -l <<<"$lines") figures as the program computes them"
