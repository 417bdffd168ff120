#!/usr/bin/env bash
# Builds the web edition into build-web/site: figurinhas.js, figurinhas.wasm and the page.
# The build directory is kept, so a second build only recompiles what changed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-web"
# emcc's own JavaScript tools are found through Debian's node module folder.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

if ! command -v emcmake >/dev/null; then
    echo "web/build.sh: emscripten is missing (apt-get install -y emscripten)" >&2
    exit 1
fi
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_MODULE_PATH="$root/web/cmake" \
    -DFIG_WINDOW=OFF -DFIG_TESTS=OFF -DFIG_BENCH=OFF -DFIG_FUZZ=OFF >/dev/null
cmake --build "$build" -j4 --target figurinhas_web figurinhas_page
echo "web/build.sh: the page is in $build/site"
