#!/usr/bin/env bash
# Browser tests of the web edition (web/test.sh forwards here): prepare.sh installs what is
# missing and builds the bundle; the native headless program the canvas is compared with is
# build/'s (./dev test has just built and tested it there) or, where build/ is not
# configured, one built into build-webnative/; then web/tests run in headless chromium on
# the unpacked bundle. A tool that cannot be had fails under CI=true; elsewhere the tests
# are skipped, and ./dev test says so in its last line.
set -euo pipefail
CHECK=web/test.sh
source "$(dirname "$0")/prepare.sh"
native="$root/build"
if [ ! -f "$native/CMakeCache.txt" ]; then
    native="$root/build-webnative"
    cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DFIG_WINDOW=OFF -DFIG_TESTS=OFF -DFIG_BENCH=OFF >/dev/null
fi
cmake --build "$native" -j"${JOBS:-4}" --target figurinhas >/dev/null

# No script gives the page anything but constants as HTML.
(cd "$root/web" && npx --no-install eslint .) ||
    { echo "$CHECK: the lint found data given to the page as HTML" >&2; exit 1; }

# Each file starts its own server (a free port), browser (its own profile) and temporary
# folders, so files run side by side: a file mostly waits on its browser, keeping less than
# a core busy. One per core (JOBS), four at most, so that a large machine does not start a
# browser for every file at once.
at_once=${JOBS:-$(nproc)}
if [ "$at_once" -gt 4 ]; then at_once=4; fi
# Files named on the command line (web/test.sh outbox.test.mjs ...; ./dev mutants runs those
# that cover a fault) run alone; with none named, every file runs.
files=()
for name in "$@"; do
    [ -f "tests/$name" ] || { echo "$CHECK: no browser test file web/tests/$name" >&2; exit 2; }
    files+=("tests/$name")
done
[ ${#files[@]} -gt 0 ] || files=(tests/)
FIG_NATIVE_BINARY="$native/figurinhas" node --test --test-concurrency="$at_once" "${files[@]}"
