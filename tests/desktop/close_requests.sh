#!/usr/bin/env bash
# Close requests sent as a window manager sends them (WM_DELETE_WINDOW, by the project's own
# send_close), and what the desktop knows the windows by (xprop): close_requests.sh CASE DIST_DIR
# SEND_CLOSE, CASE one of
#   game   (under Xvfb 800x600): the game closed on the intro, the title, in play and on the
#          game-over screen, full screen and in a window; status 0 each time, no log written
#   setup  (under Xvfb 320x200): the setup closed on the main menu, inside a page and while a page
#          opens; status 0 and allegro.cfg byte for byte as it was
# Both check the title, the class and the icon of the program's window. Every wait polls with a bound.
set -u
case_name=$1
dist=$(cd "$2" && pwd)
send_close=$3
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"
# shellcheck source-path=SCRIPTDIR source=programs.sh
source "$(dirname "$0")/programs.sh"
work=$(mktemp -d /tmp/vell-close.XXXXXX)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
on_fail() { [ -s "$work/run/stderr" ] && { echo "--- stderr:" >&2; tail -20 "$work/run/stderr" >&2; }; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

# close_and_expect WHAT: sends the close request and waits, bounded, for status 0.
close_and_expect() {
  "$send_close" "$window" || fail "$1: send_close failed"
  wait_exit "$pid"
  [ "$status" != running ] || fail "$1: still running after the close request"
  pid=""
  [ "$status" -eq 0 ] || fail "$1: exit status $status, expected 0"
  grep -q 'due to signal' "$work/run/stderr" && fail "$1: ended by a signal"
  return 0
}

# identity TITLE CLASS: the window's title, class (both parts) and an icon of 32x32 or more.
identity() {
  local props
  props=$(xprop -id "$window" WM_NAME WM_CLASS _NET_WM_ICON) || fail "xprop failed on $window"
  grep -qx "WM_NAME(STRING) = \"$1\"" <<<"$props" || fail "title: $(grep WM_NAME <<<"$props")"
  grep -qx "WM_CLASS(STRING) = \"$2\", \"$2\"" <<<"$props" || fail "class: $(grep WM_CLASS <<<"$props")"
  for size in 32 48 64; do
    grep -q "Icon ($size x $size)" <<<"$props" || fail "no $size x $size icon on the window"
  done
  local entry
  entry=$(dirname "$0")/../../packaging/desktop/$3.desktop
  grep -qx "StartupWMClass=$2" "$entry" || fail "$entry does not name the class $2"
}

case "$case_name" in
game)
  [ -f "$dist/vellres/vell.dat" ] || { echo "SKIP: vellres/vell.dat has not been built"; exit 77; }
  export_object 3   # the play field
  export_object 10  # the title
  for state in intro title play over; do
    game_to "$state"
    [ "$state" = intro ] && identity Vell vell vell
    close_and_expect "full screen, $state"
    [ -e "$work/run/log.txt" ] && fail "full screen, $state: the game wrote log.txt"
    echo "ok: closed full screen on $state"
  done
  game_to title --windowed
  identity Vell vell vell
  grep -q 'window' "$work/run/stderr" || fail "--windowed: no line about the window on stderr"
  close_and_expect "window, title"
  game_to play -w
  close_and_expect "window, play"
  echo "ok: closed in a window on the title and in play"
  ;;

setup)
  pixel() { screenshot -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info: 2>/dev/null; }
  # The main menu's first and last buttons are in place at full size.
  menu_up() { [ "$(pixel 29 32)" = "195 195 195" ] && [ "$(pixel 288 165)" = "195 195 195" ]; }
  E2E_REGION=320x184+0+0
  unchanged() { cmp -s "$work/before.cfg" "$work/run/allegro.cfg" || fail "$1: allegro.cfg changed"; }
  to_menu() {
    start setup
    xdotool mousemove 160 10
    wait_until "$E2E_SETTLE_SECONDS" find_window "Vell Setup" || fail "no window titled Vell Setup"
    { wait_until "$E2E_SETTLE_SECONDS" menu_up && wait_settled none; } || fail "$1: no main menu"
  }

  to_menu "main menu"
  identity "Vell Setup" vell-setup vell-setup
  close_and_expect "main menu"
  unchanged "main menu"
  echo "ok: closed on the main menu"

  to_menu "page"
  menu=$settled
  click_step 92 99 "the Locale page"
  [ "$settled" != "$menu" ] || fail "the Locale page did not open"
  close_and_expect "Locale page"
  unchanged "Locale page"
  echo "ok: closed inside a page"

  # The close request right after the click, while the page grows over the menu.
  to_menu "transition"
  menu=$settled
  xdotool mousemove 92 99
  repeat_until 15 "click 92 99" screen_differs "$menu" || fail "the Locale page did not start to open"
  close_and_expect "transition"
  unchanged "transition"
  echo "ok: closed while a page opened"
  ;;

*) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"
