#!/usr/bin/env bash
# A file the program writes reaches the disk before its name does: the experiment's CSV is
# written to a file without a name, flushed (fsync), named beside the target, renamed over
# it, and then the folder is flushed, in that order, as the system calls show under strace.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/.ci/unavailable.sh"

binary=${1:?usage: output_sync.sh PATH/TO/figurinhas}
binary=$(realpath "$binary")
command -v strace >/dev/null || unavailable output_sync "strace is missing; install strace" 77

work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "earlier" >runs.csv
# The leak checker of a sanitizer build cannot run under ptrace; the sanitizer tests run the
# program without strace too.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -o calls -e trace=openat,fsync,fdatasync,linkat,rename,renameat,renameat2 \
    "$binary" experiment --runs 10 --seed 1 --csv runs.csv >/dev/null

# The calls that matter, in order, each as one word: open-nameless FD, fsync FD, link FD NAME,
# rename FROM TO, open-folder FD.
steps=$(sed -nE \
    -e 's/.*openat\(AT_FDCWD, "[^"]*", [^)]*O_TMPFILE[^)]*\) = ([0-9]+)$/open-nameless \1/p' \
    -e 's/.*openat\(AT_FDCWD, "[^"]*", O_RDONLY\|O_DIRECTORY\) = ([0-9]+)$/open-folder \1/p' \
    -e 's/.*fsync\(([0-9]+)\) += 0$/fsync \1/p' \
    -e 's/.*linkat\(AT_FDCWD, "\/proc\/self\/fd\/([0-9]+)", AT_FDCWD, "([^"]*)".*= 0$/link \1 \2/p' \
    -e 's/.*rename\("([^"]*)", "([^"]*)"\) += 0$/rename \1 \2/p' calls)

fail() {
    echo "output sync: $*" >&2
    echo "$steps" >&2
    exit 1
}

read -r _ file < <(grep '^open-nameless ' <<<"$steps" | head -n1) ||
    fail "the CSV was not written to a file without a name"
read -r _ _ name < <(grep "^link $file " <<<"$steps") || fail "the nameless file was never named"
read -r _ folder < <(grep '^open-folder ' <<<"$steps" | tail -n1) || fail "the folder was never opened"
expected="open-nameless $file
fsync $file
link $file $name
rename $name $work/runs.csv
open-folder $folder
fsync $folder"
# Only the steps on these descriptors and names, in the order they came.
seen=$(grep -E "^(open-nameless $file|fsync ($file|$folder)|link $file |rename $name |open-folder $folder)" \
    <<<"$steps")
[ "$seen" = "$expected" ] || fail "the steps came as:"$'\n'"$seen"$'\n'"not as:"$'\n'"$expected"
[ "$(ls -A)" = "$(printf 'calls\nruns.csv')" ] || fail "files left behind: $(ls -A)"
[ "$(wc -l <runs.csv)" -eq 11 ] || fail "runs.csv does not hold its header and 10 runs"
echo "output sync: the CSV was flushed, named, renamed over its target and its folder flushed"
