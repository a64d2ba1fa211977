#!/usr/bin/env bash
# The game in a window, waiting without the focus, and after a stall (run under Xvfb 800x600):
# play_window.sh CASE DIST_DIR, CASE one of
#   windowed  --windowed and -w: one stderr line says so; the catcher follows the mouse
#   refused   a full screen the library refuses ([graphics] gfx_card = DGA2: Xvfb has no DGA
#             extension): one stderr line names the refusal and the window; the game plays
#   focus     in play, another window takes the focus: the picture stands still with "Paused" on
#             it, and play goes on when the game's window has the focus again
#   stall     SIGSTOP for 5 s in play, then SIGCONT: the steps recorded (--record) are at most
#             those of the time the game ran plus one second
# Every wait polls with a bound.
set -u
case_name=$1
dist=$(cd "$2" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"
# shellcheck source-path=SCRIPTDIR source=programs.sh
source "$(dirname "$0")/programs.sh"
work=$(mktemp -d /tmp/vell-window.XXXXXX)
pid=""
other=""
trap '[ -n "$pid" ] && kill -CONT "$pid" 2>/dev/null && kill "$pid" 2>/dev/null; [ -n "$other" ] && kill "$other"; rm -rf "$work"' EXIT
on_fail() { [ -s "$work/run/stderr" ] && { echo "--- stderr:" >&2; tail -20 "$work/run/stderr" >&2; }; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
[ -f "$dist/vellres/vell.dat" ] || { echo "SKIP: vellres/vell.dat has not been built"; exit 77; }
export_object 3   # the play field
export_object 10  # the title

# quit_game: Esc to the game-over screen, Q to the title, Esc to quit; status 0 wanted.
quit_game() {
  press_region Escape "$work/object3.png" 160x28+300+100 differs
  # Below the best result, which the title shows at its top after a game.
  press_region q "$work/object10.png" 800x320+0+40 same
  until_exit "$pid" "$E2E_EXIT_SECONDS" "hold_key Escape"
  [ "$status" != running ] || fail "the game did not quit"
  pid=""
  [ "$status" -eq 0 ] || fail "exit status $status"
}

# One stderr line of the game names the outcome of its screen mode.
mode_line() {
  local lines
  lines=$(grep -c '^vell: .*800x600' "$work/run/stderr")
  [ "$lines" -eq 1 ] || fail "$lines lines about the screen mode on stderr"
  grep -q "$1" "$work/run/stderr" || fail "stderr does not say '$1': $(grep '^vell:' "$work/run/stderr")"
}

# The game's top-level window that is on the screen (the full-screen one or the managed one).
shown_window() { xdotool search --onlyvisible --class '^vell$' 2>/dev/null | head -1; }

case "$case_name" in
windowed)
  for option in --windowed -w; do
    game_to play "$option"
    mode_line '^vell: playing in an 800x600 window at 1[56] bits per pixel\.$'
    [ "$(xwininfo -id "$window" | awk '/Override Redirect State:/ {print $4}')" = no ] ||
      fail "$option: the window is not one a window manager manages"
    catcher_follows
    quit_game
    echo "ok: $option plays in a window"
  done
  ;;

refused)
  printf '\n[graphics]\ngfx_card = DGA2\n' >"$work/extra.cfg"
  game_to play
  mode_line '^vell: full screen refused (.*); playing in an 800x600 window at 1[56] bits per pixel\.$'
  catcher_follows
  quit_game
  echo "ok: a refused full screen plays in a window"
  ;;

focus)
  game_to play
  xlogo -geometry 40x40+0+0 2>/dev/null &
  other=$!
  wait_until "$E2E_SETTLE_SECONDS" xdotool search --onlyvisible --class '^xlogo$' >/dev/null ||
    fail "the other window did not appear"
  other_window=$(xdotool search --onlyvisible --class '^xlogo$' | head -1)
  # Objects fly in play: the picture keeps changing while the game has the focus.
  ! stands_still 3 800x600+0+0 >/dev/null || fail "play stood still before the focus moved"
  xdotool windowfocus "$other_window"
  # Paused: the whole picture stands still for three seconds, with the line in its middle.
  wait_until "$E2E_SETTLE_SECONDS" stands_still 3 800x600+0+0 >/dev/null ||
    fail "play went on without the focus"
  screenshot png:"$work/paused.png"
  convert "$work/paused.png" -crop 200x40+300+280 +repage png:"$work/middle.png"
  convert "$work/object3.png" -crop 200x40+300+280 +repage png:"$work/field_middle.png"
  written=$(compare -metric AE -fuzz 6% "$work/middle.png" "$work/field_middle.png" null: 2>&1 | cut -d' ' -f1)
  [ "$written" -gt 200 ] || fail "nothing written in the middle of the paused picture ($written pixels)"
  xdotool windowfocus "$(shown_window)"
  wait_until "$E2E_SETTLE_SECONDS" region_is "$work/paused.png" 200x40+300+280 differs ||
    fail "\"Paused\" stayed after the focus came back"
  ! stands_still 3 800x600+0+0 >/dev/null || fail "play did not go on once the focus came back"
  quit_game
  echo "ok: play waits without the focus and goes on with it"
  ;;

stall)
  game_to play --record "$work/stall.demo"
  started=$play_started
  kill -STOP "$pid"
  sleep 5  # the stall itself
  kill -CONT "$pid"
  quit_game
  ended=$(now_us)
  steps=$(sed -n 's/^vell: recorded \([0-9]*\) steps into .*/\1/p' "$work/run/stderr")
  [ -n "$steps" ] || fail "the recorder reported no steps"
  # From the start of play to its end, less the 5 s stalled, plus the one second kept: 33 a second.
  bound=$(((ended - started) * 33 / 1000000 - 4 * 33 + 10))
  echo "steps $steps, bound $bound, run $(((ended - started) / 1000)) ms"
  [ "$steps" -le "$bound" ] || fail "$steps steps ran, more than the $bound of the time played"
  echo "ok: a stall runs at most one second of steps"
  ;;

*) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"
