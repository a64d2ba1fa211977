#!/usr/bin/env bash
# shellcheck disable=SC2317 # the checks are called through wait_until
# The built setup with a joystick present (the emulated Linux joystick), then the game on what it
# saved: Joystick -> the preselected type -> OK; the test screen's cross-hair follows the stick to
# the corners and back, each button changes the screen while held; a letter ends the test; Save and
# Exit writes joytype = LNXA. The game, started from the same folder on an 800x600 screen, opens the
# joystick after its intro; the first button starts a game from the title and the stick moves the
# catcher lane by lane.
# With "cancel" the page is opened again after the test and left with Cancel: joytype = 0 is saved.
# Usage (under with_xvfb.sh 320x200x24): joystick_end_to_end.sh DIST_DIR SHIM FEED DAT [play|cancel]
#   SHIM the device shim (a preload library), FEED the joystick_feed tool, DAT the library's dat tool.
# The game's part runs on a server of its own: the same script with "game WORK" after the four.
set -u
dist=$(cd "$1" && pwd)
shim=$2
feed=$3
dat=$4
phase=${5:-play}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$here/../support/e2e.sh"
on_fail() {
  for f in "$work"/*.err "$work/joystick.log" "$work/game/allegro.cfg"; do
    [ -s "$f" ] && { echo "--- $f:" >&2; tail -20 "$f" >&2; }
  done
}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

# pixel X Y: the colour of one pixel of the screen, as six hex digits.
pixel() { screenshot -crop "1x1+$1+$2" +repage -depth 8 rgb:- | od -An -tx1 | tr -d ' \n'; }
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
# The device log of the shim holds exactly these lines (one word each: open or close).
log_is() { [ "$(awk '{print $1}' "$work/joystick.log" 2>/dev/null | tr '\n' ' ')" = "$1" ]; }
js() { "$feed" --wait 10 "$work/js0" "$@" || fail "the joystick could not be fed: $*"; }
screen_is() { [ "$(screen_hash "$E2E_REGION")" = "$1" ]; }

# Runs a program of the game folder with the emulated joystick; its output goes to WORK/NAME.err.
start_with_joystick() {
  (cd "$work/game" && HOME="$work/home" LD_PRELOAD="$shim" exec "./$1" >"$work/$1.out" 2>"$work/$1.err") &
  pid=$!
}

# setup_phase play|cancel: the page, its test screen and the save; with play the test screen's
# response to the stick and buttons is checked and the game then plays on the saved joystick; with
# cancel the page is opened again after the test and left with Cancel, and no joystick is saved.
setup_phase() {
  scratch_folder joystick-e2e
  mkdir -p "$work/game" "$work/home"
  cp "$dist/setup" "$dist/keyboard.dat" "$dist/language.dat" "$work/game/"
  printf '[graphics]\nkept = yes\n' >"$work/game/allegro.cfg"
  mkfifo "$work/js0"
  export VELL_JOYSTICK_DEVICES="$work/js0:2:4" VELL_JOYSTICK_LOG="$work/joystick.log"

  # The screen between the banner and the help line, which scroll on their own; the black between
  # two pages is only seen in passing.
  E2E_REGION=320x160+0+20
  local black
  black=$(black_hash "$E2E_REGION")
  E2E_TRANSIENT=$black
  start_with_joystick setup
  wait_settled "$black" || fail "the main menu did not come up"

  # The page learns the current type by installing the joystick, and removes it before it shows.
  click_step 228 99 "Joystick"
  log_is "open close " || fail "the Joystick page did not open and close the device once"
  # OK on the preselected type: no calibration is asked, the test screen shows the stick centred.
  click_step 92 144 "OK on the Joystick page"
  wait_until 10 log_is "open close open " || fail "the test did not install the joystick"
  E2E_REGION=""
  wait_settled none || fail "the test screen did not stand still"
  local centred=$settled
  [ "$1" = play ] && test_screen_follows "$centred"

  # A letter ends the test; the joystick stays installed.
  changes_screen "$centred" "hold_key x" || fail "a letter did not end the test screen"
  E2E_REGION=320x160+0+20
  wait_settled "$black" || fail "the main menu did not come back"
  log_is "open close open " || fail "the joystick was not kept installed after the test"

  local saved=LNXA
  if [ "$1" = cancel ]; then
    # Back on the page the installed joystick is removed; Cancel installs none.
    click_step 228 99 "Joystick, a second time"
    log_is "open close open close " || fail "the page did not remove the tested joystick"
    click_step 228 144 "Cancel on the Joystick page"
    saved=0
  fi

  until_exit "$pid" 30 "click 91 155" # Save and Exit
  [ "$status" != running ] || fail "the setup did not exit"
  pid=""
  [ "$status" = 0 ] || fail "the setup exited with status $status"
  [ "$(cfg_value "$work/game/allegro.cfg" joystick joytype)" = "$saved" ] ||
    fail "[joystick] joytype is not $saved"
  [ "$(cfg_value "$work/game/allegro.cfg" graphics kept)" = yes ] || fail "[graphics] kept was lost"
  log_is "open close open close " || fail "the setup did not close the joystick at its exit"

  [ "$1" = cancel ] && return 0
  "$here/../support/with_xvfb.sh" 800x600x24 "$0" "$dist" "$shim" "$feed" "$dat" game "$work" ||
    fail "the game did not play with the joystick the setup saved"
}

# test_screen_follows CENTRED: the test screen (fingerprint CENTRED with the stick centred) follows
# the stick and the buttons.
test_screen_follows() {
  local centred=$1 knob
  knob=$(pixel 160 100)

  # The knob follows the stick over the whole screen: to the bottom right, the top left, the middle.
  js axis 0 32767 axis 1 32767
  wait_until 10 pixel_is 316 197 "$knob" || fail "the knob did not go to the bottom right corner"
  pixel_is 160 100 "$knob" && fail "the knob is still drawn in the middle"
  js axis 0 -32767 axis 1 -32767
  wait_until 10 pixel_is 2 2 "$knob" || fail "the knob did not go to the top left corner"
  js axis 0 0 axis 1 0
  wait_until 10 screen_is "$centred" || fail "the test screen did not come back to the centred stick"

  # Each button marks its line while held, and only then.
  local b
  for b in 0 1 2 3; do
    js button "$b" 1
    wait_until 10 screen_differs "$centred" || fail "button $b held changed nothing"
    js button "$b" 0
    wait_until 10 screen_is "$centred" || fail "button $b let go did not restore the screen"
  done
}

# The catcher's picture over the field where the lane puts it, as the game draws it.
catcher_shown() {
  convert "$work/field.png" "$work/catcher.png" -geometry "+$1+565" -composite \
    -crop "99x34+$1+565" +repage png:"$work/expected.png"
  screenshot -crop "99x34+$1+565" +repage png:"$work/shot.png"
  [ "$(compare -metric AE -fuzz 6% "$work/shot.png" "$work/expected.png" null: 2>&1 | cut -d' ' -f1)" -le 33 ]
}
title_shown() {
  screenshot -crop 800x360+0+0 +repage png:"$work/shot.png"
  [ "$(compare -metric AE -fuzz 6% "$work/shot.png" "$work/title.png" null: 2>&1 | cut -d' ' -f1)" -le 3840 ]
}
not_title_shown() { kill -0 "$pid" 2>/dev/null && ! title_shown; }

game_phase() {
  work=$1
  pid=""
  trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null' EXIT
  E2E_FAILURE_SHOT=$PWD/joystick_end_to_end_game_failure.png
  cp "$dist/vell" "$work/game/"
  cp -r "$dist/vellres" "$work/game/"
  rm -f "$work/joystick.log"
  datafile_png "$dat" "$dist/vellres/vell.dat" 3 "$work/field.png"
  datafile_png "$dat" "$dist/vellres/vell.dat" 10 "$work/object10.png"
  convert "$work/object10.png" -crop 800x360+0+0 +repage png:"$work/title.png"
  datafile_png "$dat" "$dist/vellres/vell.dat" 12 "$work/object12.png"
  convert "$work/object12.png" -fuzz 3% -transparent '#ff00ff' png:"$work/catcher.png"
  export VELL_JOYSTICK_DEVICES="$work/js0:2:4" VELL_JOYSTICK_LOG="$work/joystick.log"
  xdotool mousemove 400 300 # the middle lane, where the first lane step starts from
  start_with_joystick vell

  # The joystick is opened after the intro, for the title.
  wait_until 90 log_is "open " || fail "the game did not open the joystick the setup saved"
  wait_until 30 title_shown || fail "the title did not come up"
  js button 0 1
  wait_until 15 not_title_shown || fail "the first button did not start a game"
  js button 0 0
  wait_until 15 catcher_shown 360 || fail "the catcher is not in the middle lane"
  local value left
  while read -r value left; do
    js axis 0 "$value"
    wait_until 15 catcher_shown "$left" || fail "a push of $value did not bring the catcher to x = $left"
    js axis 0 0
  done <<'PUSHES'
32767 540
-32767 360
-32767 170
-32767 170
32767 360
PUSHES
  echo "PASS: the game played with the saved joystick"
}

case "$phase" in
play | cancel)
  setup_phase "$phase"
  echo "PASS: the setup's joystick page, test screen and save ($phase)"
  ;;
game) game_phase "$6" ;;
*) fail "unknown phase $phase" ;;
esac
