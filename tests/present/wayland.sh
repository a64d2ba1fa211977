#!/usr/bin/env bash
# Both programs on a real Wayland desktop, weston with Xwayland (run by with_weston.sh at
# 1920x1080): wayland.sh CASE DIST_DIR SEND_CLOSE
#   game   the full screen is a 1920x1080 window whose picture, 1440x1080, is centred with black
#          beside it; a close request ends the game
#   setup  the same for the setup's 1728x1080 picture
# No input is sent: weston's headless backend gives Xwayland no seat, and an XTest motion there
# breaks the connection of the client that sends it and of the program under it (measured with
# xdotool); the mouse mapping is tested with real input under Xvfb.
set -u
case_name=$1
dist=$(cd "$2" && pwd)
send_close=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$here/../support/e2e.sh"
scratch_folder vell-wayland
export XDG_CONFIG_HOME=$work/config
mkdir -p "$work/run"
cp "$dist/vell" "$dist/setup" "$work/run/"
cp -r "$dist/vellres" "$work/run/"
printf '[sound]\ndigi_card = 0\nmidi_card = 0\n' >"$work/run/allegro.cfg"

start() {
  (cd "$work/run" && HOME="$work/run" exec "./$1" "${@:2}" >"$work/stdout" 2>"$work/stderr") &
  pid=$!
}
on_fail() { [ -s "$work/stderr" ] && tail -20 "$work/stderr" >&2; }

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
*)
  fail "unknown case $case_name"
  ;;
esac
echo "PASS: $case_name"
