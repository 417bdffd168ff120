#!/usr/bin/env bash
# The program as users get it. The Debian package: ./dev package builds it with debhelper,
# lintian judges it (pedantic: any tag without an override fails), dpkg -i installs it on
# this machine, the installed program, its window under Xvfb, manual pages, menu entry,
# icons, metainfo and browser edition are tried as a user would, and dpkg -r must leave
# nothing of it behind. Then ./dev run on a machine without a display: it must serve the
# browser edition instead. (The bundle's page is tested in chromium by web.sh.)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build"
app_id=edu.exemplo.figurinhas
icon_sizes=(16 32 48 64 128 256)

say() { echo "package: $*"; }
fail() {
    echo "package: $*" >&2
    exit 1
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! sudo -n true 2>/dev/null; then
        # Under CI no check skips.
        [ "${CI:-}" != "true" ] || fail "installing a package needs root or sudo without a password"
        say "skipped: installing a package needs root or sudo without a password"
        exit 0
    fi
    as_root=(sudo -n)
fi

work=$(mktemp -d)
server=""
display_server=""
window_program=""
installed=false
cleanup() {
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
    if [ -n "$window_program" ]; then kill "$window_program" 2>/dev/null || true; fi
    if [ -n "$display_server" ]; then kill "$display_server" 2>/dev/null || true; fi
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
debug_deb="$build/figurinhas-dbgsym_${version}_$(dpkg --print-architecture).deb"
[ -f "$debug_deb" ] || fail "./dev package wrote no debugging symbols package $debug_deb"
web_files=$(sed -n 's/^FIG_WEB_FILES:PATH=//p' "$build/CMakeCache.txt")

say "lintian"
# Overridden tags are allowed: each override in debian/figurinhas.lintian-overrides gives its
# reason. Every other line fails, but one kind of note: a "misspelt word" in the program
# that none of our texts holds is machine code that happens to read as letters (it comes
# and goes as the code changes, so an override could not stay in use).
lintian -I -E --pedantic "$deb" "$debug_deb" >"$work/lintian.log" 2>&1 || true
machine_code_words() {
    local word
    sed -n 's/^I: [^ ]*: spelling-error-in-binary \([^ ]*\) .*/\1/p' "$work/lintian.log" |
        while read -r word; do
            git -C "$root" grep -q -i -w -F -e "$word" -- src po packaging debian ||
                echo "$word"
        done
}
noise=$(machine_code_words | paste -sd'|')
grep -v -e "running with root privileges" "$work/lintian.log" |
    { if [ -n "$noise" ]; then grep -v -E "spelling-error-in-binary ($noise) "; else cat; fi; } \
        >"$work/lintian-faults.log" || true
if [ -s "$work/lintian-faults.log" ]; then
    cat "$work/lintian-faults.log" >&2
    fail "lintian finds fault with the packages"
fi
[ -z "$noise" ] || say "lintian read machine code as misspelt words: ${noise//|/, }"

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
[ "$(figurinhas --version | head -1)" = "figurinhas $version" ] ||
    fail "figurinhas --version does not name version $version"
# Each output is read whole before it is searched: under pipefail, grep -q leaving at its
# first match would fail a pipe whose writer still had lines to give.
version_text=$(LC_ALL=C figurinhas --version || true)
grep -qx "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>." \
    <<<"$version_text" || fail "figurinhas --version names no licence"
# The installed program draws the form as the checked-in golden page has it.
figurinhas --headless --seed 1 --keys ENTER --screenshot "$work/installed.png"
cmp -s "$work/installed.png" "$root/tests/golden/form-defaults.png" ||
    fail "the installed program draws the form otherwise than tests/golden/form-defaults.png"

say "the installed program's window"
# Its class is the desktop id, so that docks group it under the menu entry, and it carries
# its icon.
Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
display_server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"
figurinhas >"$work/window.log" 2>&1 &
window_program=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --classname "^$app_id\$" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window of class $app_id: $(xdotool search --name . 2>/dev/null | head -3)"
window_class=$(xprop -id "$window" WM_CLASS || true)
grep -qF "= \"$app_id\", \"$app_id\"" <<<"$window_class" ||
    fail "the window's class is $window_class, not $app_id"
# The icon is set just after the window is made: on a busy machine it may come a moment later.
window_icon=""
for _ in $(seq 100); do
    window_icon=$(xprop -id "$window" _NET_WM_ICON 2>/dev/null || true)
    grep -q "Icon (64 x 64)" <<<"$window_icon" && break
    sleep 0.1
done
grep -q "Icon (64 x 64)" <<<"$window_icon" || fail "the window has no 64-pixel icon"
kill "$window_program" 2>/dev/null || true
wait "$window_program" 2>/dev/null || true
window_program=""
kill "$display_server" 2>/dev/null || true
display_server=""
unset DISPLAY

say "manual pages"
[ "$(man -w figurinhas)" = /usr/share/man/man1/figurinhas.1.gz ] || fail "man -w figurinhas"
[ "$(man -L pt -w figurinhas)" = /usr/share/man/pt/man1/figurinhas.1.gz ] ||
    fail "no Portuguese manual page"
for page in /usr/share/man/man1/figurinhas.1.gz /usr/share/man/pt/man1/figurinhas.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 \
        >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
manual_pt=$(LC_ALL=C.UTF-8 man -L pt figurinhas 2>/dev/null || true)
grep -q "CÓDIGO DE SAÍDA" <<<"$manual_pt" || fail "the Portuguese manual page is not in Portuguese"

say "menu entry, icons and metainfo"
entry=/usr/share/applications/$app_id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate finds fault with $entry"
grep -qx "Name=Álbum de Figurinhas" "$entry" || fail "$entry: wrong name"
for size in "${icon_sizes[@]}"; do
    icon=/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "no $size-pixel RGBA icon at $icon"
done
file /usr/share/icons/hicolor/scalable/apps/$app_id.svg | grep -q "SVG" ||
    fail "no scalable icon"
grep -qx "StartupWMClass=$app_id" "$entry" || fail "$entry: its StartupWMClass is not $app_id"
grep -q "^Comment\[pt_BR\]=Simule" "$entry" || fail "$entry: the Portuguese comment is missing"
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
