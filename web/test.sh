#!/usr/bin/env bash
# Browser tests of the web edition. Installs what is missing (Debian's emscripten and
# chromium, the playwright-core npm package, never a browser of its own), builds the web
# edition and its bundle (build-web/, build/figurinhas-web-VERSION.zip) and the native
# headless program the canvas is compared with (build-webnative/), then runs web/tests in
# headless chromium on the unpacked bundle. Exits 0 with
# "skipped: ..." when emscripten or chromium cannot be had on this machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="$root/build-webnative"

skip() {
    echo "web/test.sh: skipped: $*"
    exit 0
}

# Installs the Debian packages not yet there; waits out a busy package lock.
install_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local runner=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo -n true 2>/dev/null || return 1
        runner=(sudo -n)
    fi
    echo "web/test.sh: installing ${missing[*]}"
    local attempt log updated=false
    log="$(mktemp)"
    for attempt in $(seq 30); do
        if "${runner[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -q "${missing[@]}" >"$log" 2>&1; then
            rm -f "$log"
            return 0
        fi
        if grep -q "Could not get lock" "$log"; then
            sleep 10
        elif ! $updated; then
            "${runner[@]}" apt-get update -q >/dev/null 2>&1 || true
            updated=true
        else
            break
        fi
    done
    tail -3 "$log" >&2
    rm -f "$log"
    return 1
}

# The native program is the reference and, with its class server, the server of the class
# pages' tests.
install_packages cmake g++ pkg-config libpng-dev libcli11-dev gettext libcpp-httplib-dev \
    nlohmann-json3-dev libsqlite3-dev libqrencode-dev ||
    skip "the native build tools cannot be installed"
install_packages emscripten || skip "emscripten cannot be installed"
install_packages chromium || skip "chromium cannot be installed"
command -v node >/dev/null && command -v npm >/dev/null ||
    install_packages nodejs npm || skip "node cannot be installed"

cd "$root/web"
# playwright-core has no dependencies of its own; package.json pins its exact version.
wanted="$(node -p 'require("./package.json").devDependencies["playwright-core"]')"
installed="$(node -p 'try { require("./node_modules/playwright-core/package.json").version }
                      catch { "" }')"
if [ "$installed" != "$wanted" ]; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --loglevel=error ||
        skip "playwright-core cannot be installed"
fi

cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release \
    -DFIG_WINDOW=OFF -DFIG_TESTS=OFF -DFIG_BENCH=OFF >/dev/null
cmake --build "$native" -j4 --target figurinhas >/dev/null
"$root/web/build.sh" --bundle >/dev/null

# The tests run on the bundle as a teacher gets it: unpacked, served, and opened as files.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build-web/CMakeCache.txt")"
unpacked="$root/build-web/bundle/unpacked"
rm -rf "$unpacked"
python3 -m zipfile -e "$root/build/figurinhas-web-$version.zip" "$unpacked"

# One file at a time: the laboratory's tests measure times on a quiet machine.
FIG_NATIVE_BINARY="$native/figurinhas" FIG_WEB_SITE="$unpacked/figurinhas-web-$version" \
    node --test --test-concurrency=1 tests/
