#!/usr/bin/env bash
# The program as users get it. The Debian package: ./dev package builds it, lintian judges
# it, dpkg -i installs it on this machine, the installed program, manual pages, menu entry,
# icons, metainfo and browser edition are tried as a user would, and dpkg -r must leave
# nothing of it behind. Then ./dev run on a machine without a display: it must serve the
# browser edition instead. (The bundle's page is tested in chromium by web.sh.)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build"
app_id=edu.exemplo.figurinhas
icon_sizes=(16 32 64 128 256)

say() { echo "package: $*"; }
fail() {
    echo "package: $*" >&2
    exit 1
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! sudo -n true 2>/dev/null; then
        say "skipped: installing a package needs root or sudo without a password"
        exit 0
    fi
    as_root=(sudo -n)
fi

work=$(mktemp -d)
server=""
installed=false
cleanup() {
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
    if $installed; then "${as_root[@]}" dpkg -r figurinhas >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# dpkg gives up at once while another install holds its lock: wait that out.
run_dpkg() {
    local attempt
    for attempt in $(seq 60); do
        if "${as_root[@]}" dpkg "$@" >"$work/dpkg.log" 2>&1; then
            return 0
        fi
        grep -q "lock" "$work/dpkg.log" || break
        sleep 5
    done
    cat "$work/dpkg.log" >&2
    return 1
}

say "building the package"
(cd "$root" && ./dev package) >"$work/package.log" 2>&1 || {
    tail -20 "$work/package.log" >&2
    fail "./dev package failed"
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/figurinhas_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "./dev package wrote no $deb"
web_files=$(sed -n 's/^FIG_WEB_FILES:PATH=//p' "$build/CMakeCache.txt")

say "lintian"
# Overridden tags are allowed: each override in packaging/lintian-overrides gives its reason.
lintian --fail-on error,warning "$deb" 2>/dev/null || fail "lintian finds fault with $deb"

# Engineers sharing a machine take turns: one check's dpkg -r must not pull the package
# from under another's.
exec 9>/tmp/figurinhas-package-check.lock
flock 9
if dpkg -s figurinhas >/dev/null 2>&1; then
    fail "figurinhas is already installed here; this check installs and removes it," \
        "so remove it first (dpkg -r figurinhas)"
fi
say "installing $deb"
installed=true
run_dpkg -i "$deb" || fail "dpkg -i $deb failed"
dpkg -L figurinhas >"$work/files"

say "trying the installed program"
[ "$(command -v figurinhas)" = /usr/bin/figurinhas ] || fail "figurinhas is not /usr/bin/figurinhas"
[ "$(figurinhas --version)" = "figurinhas $version" ] || fail "figurinhas --version is wrong"
# The installed program and the one built here are the same code with the same libpng, so
# their screenshots of one script must be the same file.
keys="ENTER SPACE 2 5 ENTER"
figurinhas --headless --seed 1 --report --keys "$keys" --screenshot "$work/installed.png" \
    >"$work/installed.json"
"$build/figurinhas" --headless --seed 1 --report --keys "$keys" --screenshot "$work/built.png" \
    >"$work/built.json"
cmp -s "$work/installed.json" "$work/built.json" || fail "the installed program reports otherwise"
cmp -s "$work/installed.png" "$work/built.png" || fail "the installed program draws otherwise"

say "manual pages"
[ "$(man -w figurinhas)" = /usr/share/man/man1/figurinhas.1.gz ] || fail "man -w figurinhas"
[ "$(man -L pt -w figurinhas)" = /usr/share/man/pt/man1/figurinhas.1.gz ] ||
    fail "no Portuguese manual page"
for page in /usr/share/man/man1/figurinhas.1.gz /usr/share/man/pt/man1/figurinhas.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 \
        >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
LC_ALL=C.UTF-8 man -L pt figurinhas 2>/dev/null | grep -q "CÓDIGO DE SAÍDA" ||
    fail "the Portuguese manual page is not in Portuguese"

say "menu entry, icons and metainfo"
entry=/usr/share/applications/$app_id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate finds fault with $entry"
grep -qx "Name=Álbum de Figurinhas" "$entry" || fail "$entry: wrong name"
for size in "${icon_sizes[@]}"; do
    icon=/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "no $size-pixel RGBA icon at $icon"
done
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
    fail "appstreamcli finds fault with the metainfo"

if [ -n "$web_files" ]; then
    diff -r "$web_files" /usr/share/figurinhas/web >/dev/null ||
        fail "/usr/share/figurinhas/web is not the browser edition's files"
else
    say "skipped: the browser edition's files (emscripten cannot be installed here)"
fi

say "removing the package"
run_dpkg -r figurinhas || fail "dpkg -r figurinhas failed"
installed=false
if dpkg -s figurinhas >/dev/null 2>&1; then fail "dpkg -r left figurinhas installed"; fi
left=()
while read -r path; do
    if [ -e "$path" ] && [ ! -d "$path" ]; then left+=("$path"); fi
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "dpkg -r left ${left[*]}"
[ ! -e /usr/share/figurinhas ] || fail "dpkg -r left /usr/share/figurinhas"
flock -u 9

if [ -z "$web_files" ]; then
    say "skipped: ./dev run without a display (emscripten cannot be installed here)"
    exit 0
fi
say "./dev run without a display"
# No display of any kind, so that the window cannot open whatever the machine has.
(cd "$root" && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ./dev run) \
    >"$work/run.log" 2>&1 &
server=$!
address=""
for _ in $(seq 240); do
    address=$(grep -o 'open http://127\.0\.0\.1:[0-9]*/' "$work/run.log" | cut -c6- || true)
    [ -n "$address" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.5
done
[ -n "$address" ] || {
    cat "$work/run.log" >&2
    fail "./dev run without a display printed no address to open"
}
grep -q "no window can open here" "$work/run.log" || fail "./dev run did not say the window cannot open"
python3 - "$address" <<'PYTHON' || fail "./dev run serves no page at $address"
import sys, urllib.request
page = urllib.request.urlopen(sys.argv[1], timeout=10).read().decode()
script = urllib.request.urlopen(sys.argv[1] + "figurinhas.js", timeout=10).read()
sys.exit(0 if "Álbum de Figurinhas" in page and len(script) > 0 else 1)
PYTHON
say "./dev run without a display serves the browser edition on $address"
