#!/usr/bin/env bash
# Builds the web edition into build-web/site: the program's script (the module inside it)
# and the page. The build directory is kept, so a second build only recompiles what changed.
#
#   web/build/build.sh            build
#   web/build/build.sh --bundle   build, then write build/figurinhas-web-VERSION.zip: the
#                                 files the web build installs (the package's web folder), in
#                                 a folder of that name; they work on any static server and
#                                 from file://
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-web"
# emcc's own JavaScript tools are found through Debian's node module folder.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

bundle=false
case "${1:-}" in
    "") ;;
    --bundle) bundle=true ;;
    *)
        echo "web/build/build.sh: unknown option '$1' (usage: web/build/build.sh [--bundle])" >&2
        exit 2
        ;;
esac

if ! command -v emcmake >/dev/null; then
    echo "web/build/build.sh: emscripten is missing (apt-get install -y emscripten)" >&2
    exit 1
fi
# The fonts the pages carry (web/site-files.txt's system lines) come from Debian's package.
fonts_package=fonts-liberation2
if ! dpkg -s "$fonts_package" >/dev/null 2>&1; then
    runner=()
    [ "$(id -u)" -eq 0 ] || runner=(sudo -n)
    echo "web/build/build.sh: installing $fonts_package"
    "${runner[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
        install -y -q "$fonts_package" >/dev/null ||
        { echo "web/build/build.sh: $fonts_package is missing (apt-get install -y $fonts_package)" >&2; exit 1; }
fi
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_MODULE_PATH="$root/web/build/cmake" \
    -DFIG_WINDOW=OFF -DFIG_TESTS=OFF -DFIG_BENCH=OFF -DFIG_FUZZ=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-4}"
echo "web/build/build.sh: the page is in $build/site"
$bundle || exit 0

# The install rules name every file the page needs, so the bundle holds those and nothing
# else (no stale module of an earlier build, no test output).
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
name="figurinhas-web-$version"
staged="$build/bundle/figurinhas-web"
rm -rf "$build/bundle"
cmake --install "$build" --prefix "$build/bundle/install" >/dev/null
mv "$build/bundle/install/share/figurinhas/web" "$staged"
rm -rf "$build/bundle/install"
mkdir -p "$root/build"
# The zip adds, for whoever unpacks it onto a USB stick, how to use it (in Portuguese) and
# the licence; the package has these in its own places.
python3 - "$staged" "$name" "$root/build/$name.zip" "$root/packaging/LEIA-ME.txt" \
    "$root/LICENSE" <<'PYTHON'
import pathlib, sys, zipfile
staged, name, archive = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3]
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as bundle:
    for path in sorted(p for p in staged.rglob("*") if p.is_file()):
        bundle.write(path, f"{name}/{path.relative_to(staged)}")
    for extra in sys.argv[4:]:
        bundle.write(extra, f"{name}/{pathlib.Path(extra).name}")
PYTHON
echo "web/build/build.sh: the bundle is $root/build/$name.zip (the same files are in $staged)"
