#!/usr/bin/env bash
# The program in a real window on a bare X server (no window manager): the window opens
# with its title, keys arrive by position, every character key leaves the title, Num Lock
# makes the keypad's digits type, Alt+Enter stays the window's own key, a waiting program
# sleeps, the picture shows the page 4:3 between black bars, and closing the window ends the
# program with status 0.
set -euo pipefail

binary=${1:?usage: window_e2e.sh PATH/TO/figurinhas}
title="Álbum de Figurinhas"
work=$(mktemp -d)
xvfb_pid=""
program_pid=""

cleanup() {
    if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "window test: $*" >&2
    for log in "$work"/program.err "$work"/xvfb.log; do
        if [ -s "$log" ]; then sed "s|^|  $(basename "$log"): |" "$log" >&2; fi
    done
    exit 1
}

# The X server, the keys, the window's picture and the scripts that read it; what is
# missing is installed. Under CI=true one that cannot be had fails the test, elsewhere it is
# skipped with ctest's skip status (77), never passed.
source "$(dirname "${BASH_SOURCE[0]}")/../../.ci/unavailable.sh"
tools_missing() {  # prints the tools not on PATH; fails when there are none
    local tool missing=""
    for tool in Xvfb xdotool xwd python3; do
        command -v "$tool" >/dev/null || missing+="$tool "
    done
    [ -n "$missing" ] && echo "$missing"
}
if tools_missing >/dev/null; then
    as_root=()
    if [ "$(id -u)" -ne 0 ]; then as_root=(sudo -n); fi
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
        install -y xvfb xdotool x11-apps python3 >/dev/null 2>&1 || true
fi
if missing=$(tools_missing); then
    unavailable "window test" "needs ${missing% }: not installed and cannot be installed here" 77
fi

# The server picks a free display itself and writes its number when it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    if [ -s "$work/display" ]; then break; fi
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

ticks_per_second=$(getconf CLK_TCK)

cpu_ticks() {  # user + system time of the program so far
    sed 's/^.*) //' "/proc/$program_pid/stat" | awk '{ print $12 + $13 }'
}

start_program() {
    # The desktop's own libraries (D-Bus, the GL driver) keep a few allocations to the end
    # that a sanitizer build cannot trace to their owner; the program's own code is checked
    # for leaks by the headless tests, and for every other fault here too.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        "$binary" --speed max --seed 1 "$@" >"$work/program.out" 2>"$work/program.err" &
    program_pid=$!
    # The window of the program before may still be listed for a moment after it ended
    # (the server closes it in its own time): a window that is gone is looked for again.
    local name=""
    for _ in $(seq 50); do
        window=$(timeout 30 xdotool search --sync --name "Figurinhas\$" | head -n1) ||
            fail "no window appeared"
        if name=$(xdotool getwindowname "$window" 2>/dev/null); then break; fi
        sleep 0.1
    done
    [ "$name" = "$title" ] || fail "window title is '$name'"
    # No window manager: focus it directly (windowactivate needs one).
    xdotool windowfocus --sync "$window"
    settle
}

# Waits until the program has done what it was given and sleeps waiting for a key.
settle() {
    local before after
    for _ in $(seq 100); do
        before=$(cpu_ticks) || fail "the program ended early"
        sleep 0.3
        after=$(cpu_ticks) || fail "the program ended early"
        if [ $((after - before)) -le 1 ]; then return; fi
    done
    fail "the program never became idle"
}

# Waits until the program works on what it was given (a run drawing): its CPU time grows.
wait_busy() {
    local before
    before=$(cpu_ticks) || fail "the program ended early"
    for _ in $(seq 200); do
        sleep 0.05
        [ "$(cpu_ticks)" -gt "$before" ] && return
    done
    fail "the program never started working"
}

press() {
    xdotool key --delay 60 "$@"
    settle
}

press_last() {
    xdotool key --delay 60 "$@"
    expect_end "$* ends it"
}

expect_running() {
    kill -0 "$program_pid" 2>/dev/null || fail "$1: the program ended too early"
}

expect_end() {
    local status=0
    for _ in $(seq 100); do
        if ! kill -0 "$program_pid" 2>/dev/null; then break; fi
        sleep 0.1
    done
    kill -0 "$program_pid" 2>/dev/null && fail "$1: the program did not end"
    wait "$program_pid" || status=$?
    program_pid=""
    [ "$status" -eq 0 ] || fail "$1: the program ended with status $status"
}

window_size() {
    xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }'
}

# The window's picture against the headless page after the same keys: wherever the page is
# one colour around a pixel, the window shows exactly that colour there, inside a centred
# 4:3 box; outside the box everything is black.
compare_with_page() {
    local keys=$1 shot="$work/window.xwd" page="$work/page.png"
    "$binary" --headless --seed 1 --keys "$keys" --screenshot "$page" ||
        fail "headless run of '$keys' failed"
    xwd -silent -id "$window" -out "$shot"
    python3 - "$shot" "$page" <<'EOF' || fail "the window does not show the page of '$keys'"
import struct, sys, zlib

def read_xwd(path):
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    # The window's own size; the image itself stops at the screen's edge.
    size, width, height = header[0], header[20], header[21]
    byte_order, bits, line = header[7], header[11], header[12]
    masks, colours = header[14:17], header[19]
    if bits != 32:
        sys.exit(f"xwd: {bits} bits per pixel not handled")
    start = size + 12 * colours
    order = "<" if byte_order == 0 else ">"
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    def pixel(x, y):
        (value,) = struct.unpack_from(order + "I", data, start + y * line + 4 * x)
        return tuple((value & m) >> s for m, s in zip(masks, shifts))
    return width, height, (header[4], header[5]), pixel

def read_png(path):
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
            if (depth, colour_type) != (8, 2):
                sys.exit("png: only 8-bit RGB handled")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, previous = zlib.decompress(idat), width * 3, [], bytearray(width * 3)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - 3] if i >= 3 else 0
            up, corner = previous[i], previous[i - 3] if i >= 3 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(row)
        previous = row
    return width, height, lambda x, y: tuple(rows[y][3 * x:3 * x + 3])

window_width, window_height, (visible_width, visible_height), shown = read_xwd(sys.argv[1])
page_width, page_height, page = read_png(sys.argv[2])
# The 4:3 box, as large as fits, centred.
if window_width * 3 <= window_height * 4:
    box_width, box_height = window_width, window_width * 3 // 4
else:
    box_width, box_height = window_height * 4 // 3, window_height
box_x, box_y = (window_width - box_width) // 2, (window_height - box_height) // 2

bad = []
for y in range(visible_height):
    for x in range(visible_width):
        inside = box_x - 1 <= x <= box_x + box_width and box_y - 1 <= y <= box_y + box_height
        if not inside and shown(x, y) != (0, 0, 0):
            bad.append(f"bar pixel ({x},{y}) is {shown(x, y)}")
compared = 0
for y in range(1, page_height - 1):
    for x in range(1, page_width - 1):
        colour = page(x, y)
        if any(page(x + dx, y + dy) != colour for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
            continue  # edges are blended by the smooth scaling
        wx = box_x + int((x + 0.5) * box_width / page_width)
        wy = box_y + int((y + 0.5) * box_height / page_height)
        if wx >= visible_width or wy >= visible_height:
            continue
        got = shown(wx, wy)
        compared += 1
        if max(abs(a - b) for a, b in zip(got, colour)) > 2:
            bad.append(f"page ({x},{y}) is {colour}, window ({wx},{wy}) shows {got}")
for line in bad[:8]:
    print("  " + line, file=sys.stderr)
print(f"window test: {window_width}x{window_height} window, {compared} page pixels compared,"
      f" {len(bad)} differ")
sys.exit(1 if bad else 0)
EOF
}

# The close button: the window manager's delete request, sent as one would send it.
close_window() {
    python3 - "$window" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]

class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

display = x.XOpenDisplay(None)
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1])
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, int(sys.argv[1]), 0, 0, ctypes.byref(event))
x.XFlush(display)
x.XCloseDisplay(display)
EOF
}

# 1. The window opens 4:3 on the title screen and sleeps while it waits for a key.
start_program
[ "$(window_size)" = "960x720" ] || fail "first window is $(window_size), not 960x720"
before=$(cpu_ticks)
sleep 2
after=$(cpu_ticks)
idle_percent=$(((after - before) * 100 / (2 * ticks_per_second)))
echo "window test: idle CPU while waiting on the title: ${idle_percent}% of one core"
[ "$idle_percent" -lt 10 ] || fail "waiting program uses ${idle_percent}% CPU"

# 2. A letter leaves the title; the form is shown as the headless page shows it, also in a
#    window of another shape.
press a
compare_with_page "A"
xdotool windowsize --sync "$window" 900 500
settle
compare_with_page "A"

# 3. ESC goes to the closing screen; Alt+Enter there toggles full screen and must not act
#    as ENTER (which would go back to the form, where the last ESC would not end it).
press Escape
press alt+Return
expect_running "Alt+Enter"
press_last Escape

# 4. Keypad Enter is ENTER: from the closing screen back to the form.
start_program
press a Escape KP_Enter Escape
expect_running "keypad Enter"
press_last Escape

# 5. The close button ends the program with status 0.
start_program
press a
close_window
expect_end "close button"

# 6. Window faults the logic never notices: during a run at the classic pace the window is
#    hidden and shown again (as when minimised or covered), squeezed to a sliver, stretched
#    past the screen and toggled in and out of full screen; afterwards it shows the same page
#    as a headless run of the same keys.
start_program --speed classic
press a
xdotool key Return
xdotool windowunmap --sync "$window"
sleep 0.3
xdotool windowmap --sync "$window"
xdotool windowsize --sync "$window" 1 1
sleep 0.2
xdotool windowsize --sync "$window" 4000 3000
sleep 0.2
for _ in 1 2 3 4 5 6; do
    xdotool key alt+Return
    sleep 0.1
done
xdotool windowsize --sync "$window" 960 720
xdotool windowfocus --sync "$window"
expect_running "window faults"
settle
compare_with_page "A ENTER"
press_last Escape Escape

# 7. Closing the window in the middle of a run ends the program with status 0 at once.
start_program --speed classic
press a
xdotool key Return
wait_busy
expect_running "close during a run"
close_window
expect_end "close during a run"

# 8. Every key that types a character leaves the title: there ESC would end the program, on
#    the form it goes to the closing screen. Punctuation and the keypad's operators.
for key in period comma minus equal slash semicolon KP_Add KP_Subtract KP_Multiply KP_Divide; do
    start_program
    press "$key" Escape
    expect_running "$key on the title"
    press_last Escape
done

# 9. With Num Lock off the keypad's digits and point are moving keys: the title ignores them.
start_program
press KP_Delete KP_End KP_Begin
press_last Escape

# 10. With Num Lock on they type: the keypad's point leaves the title, its digits type into
#     a field, while its 6 and 4 stay arrows; with Num Lock off again its digits are dropped.
#     (Num Lock is the X server's, so the test leaves it off as it found it.)
start_program
press Num_Lock KP_Delete space KP_End KP_Next KP_Right space KP_Home
press Num_Lock KP_Begin KP_Insert KP_Prior KP_Left
compare_with_page ". SPACE 1 3 RIGHT SPACE 7 LEFT"
press_last Escape Escape

# 11. With Num Lock off the keypad's 8 and 2 are Up and Down: on the form they leave the
#     selection where Up and Down leave it, while its 6 moves it as Right does.
start_program
press a KP_Right KP_Right KP_Up KP_Down KP_Down
compare_with_page "A RIGHT RIGHT UP DOWN DOWN"
press_last Escape Escape

# 12. Typed briskly at the classic pace, 30 ms apart: the digits and the arrow come while
#     SPACE is still clearing the field; the arrow still moves on, in its turn.
start_program --speed classic
press a
xdotool key --delay 30 space 1 0 Right 2
settle
compare_with_page "A SPACE 1 0 RIGHT 2"
press_last Escape Escape

echo "window test: passed on display $DISPLAY"
