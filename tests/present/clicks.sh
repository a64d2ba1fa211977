#!/usr/bin/env bash
# The setup's main menu clicked at five times its size (run by with_xvfb.sh on 1920x1080x24):
# clicks.sh DIST_DIR. Each button that opens a page is clicked where it is drawn in a window of
# --scale 5 and in one of --scale 1; each page, sampled back to the frame's size, must be the page
# the same click opens at 1x, and Esc brings the menu back in both.
set -u
dist=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$here/../support/e2e.sh"
scratch_folder vell-clicks
export XDG_CONFIG_HOME=$work/config

# name frame-x frame-y: the centre of each button that opens a page.
BUTTONS="test 227 43
digital 91 71
midi 227 71
locale 91 99
joystick 227 99
mouse 91 127"

# run SCALE: the setup in a window of SCALE times the frame at the screen's top left corner; the
# page of each button saved as $work/SCALE-NAME.png at the frame's size.
run() {
  local n=$1 name x y menu folder=$work/run$1
  mkdir -p "$folder"
  cp "$dist/setup" "$dist/keyboard.dat" "$dist/language.dat" "$folder/"
  # No sound drivers to probe: Test opens its page at once.
  printf '[sound]\ndigi_card = 0\nmidi_card = 0\n' >"$folder/allegro.cfg"
  (cd "$folder" && HOME="$folder" exec ./setup --scale "$n" --look integer >stdout 2>&1) &
  pid=$!
  E2E_REGION=$((320 * n))x$((184 * n))+0+0  # above the help line, which scrolls
  xdotool mousemove $((4 * n)) $((164 * n))
  wait_settled none || fail "$n x: the main menu did not settle"
  menu=$settled
  while read -r name x y; do
    changes_screen "$menu" "click $((n * x + n / 2)) $((n * y + n / 2))" ||
      fail "$n x: a click on $name changed nothing"
    # The pointer onto the frame's pixel (4, 164), clear of every page.
    xdotool mousemove $((4 * n)) $((164 * n))
    wait_settled "$menu" || fail "$n x: the $name page did not settle"
    page=$settled
    screenshot -crop "$E2E_REGION" +repage -sample "$((100 / n))%" "$work/$n-$name.png"
    # The menu comes back with the focus on the button that opened the page.
    hold_key Escape
    wait_settled "$page" || fail "$n x: Esc on $name did not bring the menu back"
    menu=$settled
  done <<<"$BUTTONS"
  hold_key Escape
  wait_exit "$pid" 30
  pid=""
}


run 1
run 5
# The pointer is drawn at the desktop's size, not the frame's: the corner it is parked in is left
# out. Every page is its own, and the same at both sizes.
previous=""
while read -r name _; do
  for n in 1 5; do convert "$work/$n-$name.png" -crop 300x184+20+0 +repage "$work/$n-$name-c.png"; done
  differ=$(compare -metric AE "$work/1-$name-c.png" "$work/5-$name-c.png" null: 2>&1)
  [ "$differ" = 0 ] || fail "$name: the page opened at 5x differs from the one at 1x in $differ pixels"
  if [ -n "$previous" ]; then
    differ=$(compare -metric AE "$work/1-$previous-c.png" "$work/1-$name-c.png" null: 2>&1)
    [ "$differ" != 0 ] || fail "$name opened the page of $previous"
  fi
  previous=$name
done <<<"$BUTTONS"
echo PASS
