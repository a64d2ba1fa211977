#!/usr/bin/env bash
# Both programs on a real Wayland desktop, weston with Xwayland (run by with_weston.sh at
# 1920x1080): wayland.sh CASE DIST_DIR SEND_CLOSE
#   game   the full screen is a 1920x1080 window whose picture, 1440x1080, is centred with black
#          beside it; a close request ends the game
#   setup  the same for the setup's 1728x1080 picture
#   window the setup in a window three times its size: the pointer of the compositor's seat on
#          its Test button gives the button the focus, a click there opens the Test page, and Esc
#          on the seat's keyboard brings the menu back with the focus on Test
#   focus  the game plays a demo in a window that has the focus; another program's window is
#          mapped, the compositor gives that one the focus, and play stands still; a close
#          request ends the paused game
# The seat's pointer and keyboard are driven through INPUT_DISPLAY, the X server that the
# compositor takes its input from.
set -u
case_name=$1
dist=$(cd "$2" && pwd)
send_close=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$here/../support/e2e.sh"
scratch_folder vell-wayland
other=""
trap '[ -n "$other" ] && kill "$other" 2>/dev/null; remove_scratch_folder' EXIT
export XDG_CONFIG_HOME=$work/config
mkdir -p "$work/run"
cp "$dist/vell" "$dist/setup" "$work/run/"
cp -r "$dist/vellres" "$work/run/"
printf '[sound]\ndigi_card = 0\nmidi_card = 0\n' >"$work/run/allegro.cfg"

start() {
  (cd "$work/run" && HOME="$work/run" exec "./$1" "${@:2}" >"$work/stdout" 2>"$work/stderr") &
  pid=$!
}
on_fail() {
  [ -s "$work/stderr" ] && tail -20 "$work/stderr" >&2
  [ -n "${setup_window:-}" ] && xwd -id "$setup_window" -silent | convert xwd:- png:"$E2E_FAILURE_SHOT" &&
    echo "the setup's window at the failure: $E2E_FAILURE_SHOT" >&2
  echo "the focus: $(xdotool getwindowfocus 2>&1)" >&2
}

# The id of the programs' full-screen window (1920x1080), and of their managed one (its title).
full_window() { xwininfo -root -tree | grep '("vell' | grep ' 1920x1080+0+0' | awk '{print $1}' | head -1; }
titled_window() { xwininfo -root -tree | grep "\"$1\": (\"vell" | awk '{print $1}' | head -1; }
has_full_window() { [ -n "$(full_window)" ]; }

# The window's content as one byte a pixel, 0 where black, in $work/gray (1920x1080): Xwayland
# serves no root window picture, the window itself is read.
grab_window() { xwd -id "$(full_window)" -silent | convert xwd:- -colorspace gray -depth 8 gray:"$work/gray"; }
# Columns from $1 to $2 (inclusive) all black, row 540.
columns_black() { python3 -c '
import sys
d = open(sys.argv[1], "rb").read()
lo, hi = int(sys.argv[2]), int(sys.argv[3])
sys.exit(0 if all(d[540 * 1920 + x] == 0 for x in range(lo, hi + 1)) else 1)' "$work/gray" "$1" "$2"; }
# At least half of the columns from $1 to $2 lit on some row, the picture there.
columns_lit() { python3 -c '
import sys
d = open(sys.argv[1], "rb").read()
lo, hi = int(sys.argv[2]), int(sys.argv[3])
lit = sum(1 for x in range(lo, hi + 1) if any(d[y * 1920 + x] for y in range(0, 1080, 20)))
sys.exit(0 if 2 * lit >= hi - lo + 1 else 1)' "$work/gray" "$1" "$2"; }

# picture_centred LEFT RIGHT: black left of LEFT and right of RIGHT, the picture between.
picture_centred() {
  grab_window && columns_black 0 $(($1 - 1)) && columns_black $(($2 + 1)) 1919 &&
    columns_lit "$1" "$2" && columns_lit "$1" $(($1 + 20)) && columns_lit $(($2 - 20)) "$2"
}

has_titled_window() { [ -n "$(titled_window "$1")" ]; }
# The other program's window: xlogo's.
logo_window() { xwininfo -root -tree | grep '("xlogo' | awk '{print $1}' | head -1; }
has_logo_window() { [ -n "$(logo_window)" ]; }
focus_is() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]; }
window_hash() { xwd -id "$1" -silent | md5sum | cut -c1-32; }
# window_changes ID SECONDS / window_still ID SECONDS: the window's picture changes within
# SECONDS / stays the same for SECONDS.
window_differs() { [ "$(window_hash "$1")" != "$2" ]; }
window_changes() { wait_until "$2" window_differs "$1" "$(window_hash "$1")"; }
window_still() { ! window_changes "$@"; }
# window_region_still ID REGION SECONDS: that part of the window's picture stays the same for
# SECONDS (the setup's help line, below its pages, scrolls on its own).
window_region_still() { ! wait_until "$3" window_region_not "$1" "$2" "$(window_region_hash "$1" "$2")"; }

# Input through the compositor's seat.
seat() { DISPLAY=$INPUT_DISPLAY xdotool "$@"; }
seat_click() { seat mousedown 1 sleep 0.2 mouseup 1; }
# window_region_hash ID WxH+X+Y: a fingerprint of that part of the window's picture.
window_region_hash() {
  xwd -id "$1" -silent | convert xwd:- -crop "$2" +repage -depth 8 rgb:- | md5sum | cut -c1-32
}
window_region_is() { [ "$(window_region_hash "$1" "$2")" = "$3" ]; }
window_region_not() { ! window_region_is "$@"; }
# The dotted rim that the library draws inside the focused Test button, on its middle row.
window_rim_shown() {
  local changes
  changes=$(xwd -id "$1" -silent | convert xwd:- -crop 330x1+510+100 +repage -depth 8 rgb:- | python3 -c '
import sys
d = sys.stdin.buffer.read()
px = [d[i:i + 3] for i in range(0, len(d), 3)][1::3]
print(sum(a != b for a, b in zip(px, px[1:])))')
  [ "$changes" -ge 27 ]
}

close_and_wait() {
  local window
  window=$(titled_window "$1")
  [ -n "$window" ] || fail "no window titled $1"
  "$send_close" "$window" || fail "send_close failed"
  wait_exit "$pid" 30
  [ "$status" = 0 ] || fail "after a close request: status $status"
  pid=""
}

case $case_name in
game)
  # A demo shows play at once, no intro: the field fills the frame.
  start vell --full-screen --playdemo "$here/../replay/perfect.demo"
  wait_until 30 has_full_window || fail "no 1920x1080 window"
  wait_until 30 picture_centred 240 1679 || fail "the picture is not 1440x1080 in the middle"
  close_and_wait Vell
  ;;
setup)
  start setup --full-screen
  wait_until 30 has_full_window || fail "no 1920x1080 window"
  wait_until 30 picture_centred 96 1823 || fail "the picture is not 1728x1080 in the middle"
  close_and_wait "Vell Setup"
  ;;
window)
  start setup --scale 3 --look integer
  wait_until 30 has_titled_window "Vell Setup" || fail "no window titled Vell Setup"
  setup_window=$(titled_window "Vell Setup")
  # The pointer onto the Test button's middle (frame 227,43), by way of the pixel beside: a
  # motion, even where the pointer is. The window's place is read at each try: the compositor
  # places a window once it maps it, which may come after the window is first seen.
  point_at_test() {
    local wx wy
    read -r wx wy < <(xwininfo -id "$setup_window" |
      awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
    seat mousemove $((wx + 3 * 227)) $((wy + 3 * 43 + 1)) mousemove $((wx + 3 * 227 + 1)) $((wy + 3 * 43 + 1))
  }
  # The row of the Test button's focus rim (frame row 33, from
  # 170 to 280), which a covering page hides and the returning menu shows again.
  rim=330x3+510+99
  above_help=960x552+0+0
  wait_until 30 window_region_still "$setup_window" "$above_help" 1 || fail "the main menu did not settle"
  unfocused=$(window_region_hash "$setup_window" "$rim")
  repeat_until 30 point_at_test window_region_not "$setup_window" "$rim" "$unfocused" || fail "the pointer on Test changed nothing"
  wait_until 30 window_rim_shown "$setup_window" || fail "the pointer on Test gave it no focus"
  wait_until 30 window_region_still "$setup_window" "$above_help" 1 ||
    fail "the menu did not settle with the focus on Test"
  focused=$(window_region_hash "$setup_window" "$rim")
  repeat_until 30 "seat_click" window_region_not "$setup_window" "$rim" "$focused" ||
    fail "a click on Test was not seen"
  wait_until 30 window_region_still "$setup_window" "$above_help" 1 || fail "the Test page did not settle"
  seat key Escape
  wait_until 30 window_region_is "$setup_window" "$rim" "$focused" ||
    fail "Esc did not bring the menu back with the focus on Test"
  close_and_wait "Vell Setup"
  ;;
focus)
  start vell --windowed --playdemo "$here/../replay/perfect.demo"
  wait_until 30 has_titled_window Vell || fail "no window titled Vell"
  game=$(titled_window Vell)
  wait_until 30 focus_is "$game" || fail "the game's window did not get the focus"
  wait_until 30 window_changes "$game" 1 || fail "play did not move in the window"
  xlogo -geometry 40x40+1800+0 2>/dev/null &
  other=$!
  wait_until 30 has_logo_window || fail "the other window did not appear"
  wait_until 30 focus_is "$(logo_window)" || fail "the compositor did not focus the other window"
  wait_until 30 window_still "$game" 3 || fail "play went on without the focus"
  kill -0 "$pid" 2>/dev/null || fail "the game ended instead of waiting"
  close_and_wait Vell
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "PASS: $case_name"
