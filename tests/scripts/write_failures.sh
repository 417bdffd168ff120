#!/usr/bin/env bash
# Writes that fail are told and lose nothing: a screenshot, a CSV or a plot on a full disk
# (a small tmpfs in a private mount namespace) leave the earlier file whole and no stray
# file, and say in one line which file and why; standard output on a full device or closed
# ends the program with status 1 and the same kind of line.
set -euo pipefail

binary=${1:?usage: write_failures.sh PATH/TO/figurinhas}
binary=$(realpath "$binary")

fail() {
    echo "write failures: $*" >&2
    exit 1
}

# Runs "$@" and sets status, out and err.
capture() {
    local work
    work=$(mktemp -d)
    set +e
    "$@" >"$work/out" 2>"$work/err"
    status=$?
    set -e
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    rm -rf "$work"
}

expect_one_line() {  # WHAT EXPECTED-STATUS EXPECTED-ERR
    [ "$status" -eq "$2" ] || fail "$1: status $status, not $2 (stderr: $err)"
    [ "$err" = "$3" ] || fail "$1: stderr was '$err', not '$3'"
}

export LANGUAGE=en LC_ALL=C
run_keys="ENTER ENTER ENTER ESC ESC"

capture bash -c "'$binary' --headless --seed 1 --report --keys '$run_keys' >/dev/full"
expect_one_line "report to /dev/full" 1 \
    "figurinhas: cannot write standard output: No space left on device"
capture bash -c "'$binary' --headless --seed 1 --report --keys '$run_keys' >&-"
expect_one_line "report to a closed standard output" 1 \
    "figurinhas: cannot write standard output: Bad file descriptor"
capture bash -c "'$binary' experiment --runs 20 >/dev/full"
expect_one_line "experiment to /dev/full" 1 \
    "figurinhas experiment: cannot write standard output: No space left on device"
capture bash -c "'$binary' --help >/dev/full"
expect_one_line "help to /dev/full" 1 \
    "figurinhas: cannot write standard output: No space left on device"

# The rest needs a disk that fills up: a tmpfs mounted in a namespace of our own.
if [ -z "${WRITE_FAILURES_INSIDE:-}" ]; then
    if ! unshare --user --map-root-user --mount true 2>/dev/null; then
        if [ "${CI:-}" = "true" ]; then fail "cannot make a private mount namespace (unshare)"; fi
        echo "write failures: full-disk cases skipped: no private mount namespace here"
        exit 0
    fi
    exec env WRITE_FAILURES_INSIDE=1 unshare --user --map-root-user --mount bash "$0" "$binary"
fi

disk=$(mktemp -d)
mount -t tmpfs -o size=256k tmpfs "$disk"
trap 'umount "$disk"; rmdir "$disk"' EXIT
for name in old.png old.csv plot.png; do echo "earlier $name" >"$disk/$name"; done
dd if=/dev/zero of="$disk/filler" bs=4k >/dev/null 2>&1 || true

expect_untouched() {  # WHAT
    for name in old.png old.csv plot.png; do
        [ "$(cat "$disk/$name")" = "earlier $name" ] || fail "$1: $name was changed"
    done
    local files
    files=$(cd "$disk" && ls -A | tr '\n' ' ')
    [ "$files" = "filler old.csv old.png plot.png " ] || fail "$1: the disk holds $files"
}

capture "$binary" --headless --seed 1 --keys "$run_keys" --screenshot "$disk/old.png"
expect_one_line "screenshot on a full disk" 1 \
    "figurinhas: cannot write $disk/old.png: No space left on device"
expect_untouched "screenshot on a full disk"

capture "$binary" experiment --runs 2000 --csv "$disk/old.csv"
expect_one_line "CSV on a full disk" 1 \
    "figurinhas experiment: cannot write $disk/old.csv: No space left on device"
expect_untouched "CSV on a full disk"

capture "$binary" experiment --runs 20 --plot "$disk/plot.png"
[ "$status" -eq 1 ] || fail "plot on a full disk: status $status"
case "$err" in
*libpng*) fail "plot on a full disk: libpng spoke: $err" ;;
esac
[ "$(printf '%s\n' "$err" | tail -n 1)" = \
    "figurinhas experiment: cannot write $disk/plot.png: No space left on device" ] ||
    fail "plot on a full disk: stderr was '$err'"
expect_untouched "plot on a full disk"

echo "write failures: every failed write told, nothing lost"
