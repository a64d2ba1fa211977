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

# Whether the setup still runs, and what it said, when a step fails.
on_fail() {
  if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "the setup had ended with status $?" >&2
  fi
  cat "$work"/run*/stdout >&2 2>/dev/null
  # Where the X server has the pointer and which window holds the focus, beside the picture.
  echo "the pointer: $(xdotool getmouselocation 2>&1); the focus: $(xdotool getwindowfocus 2>&1)" >&2
}

# name frame-x frame-y: the centre of each button that opens a page.
BUTTONS="test 227 43
digital 91 71
midi 227 71
locale 91 99
joystick 227 99
mouse 91 127"

# rim_is REGION HASH / rim_not REGION HASH: the screen's REGION shows / no longer shows HASH.
rim_is() { [ "$(screen_hash "$1")" = "$2" ]; }
rim_not() { ! rim_is "$1" "$2"; }
# screen_is_neither HASH HASH: the screen's E2E_REGION shows neither picture.
screen_is_neither() {
  local now
  now=$(screen_hash)
  [ "$now" != "$1" ] && [ "$now" != "$2" ]
}

# run SCALE: the setup in a window of SCALE times the frame at the screen's top left corner; the
# page of each button saved as $work/SCALE-NAME.png at the frame's size.
run() {
  local n=$1 name x y rim rim_row focused pressed folder=$work/run$1
  mkdir -p "$folder"
  cp "$dist/setup" "$dist/keyboard.dat" "$dist/language.dat" "$folder/"
  # No sound drivers to probe: Test opens its page at once.
  printf '[sound]\ndigi_card = 0\nmidi_card = 0\n' >"$folder/allegro.cfg"
  (cd "$folder" && HOME="$folder" exec ./setup --scale "$n" --look integer >stdout 2>&1) &
  pid=$!
  E2E_REGION=$((320 * n))x$((184 * n))+0+0  # above the help line, which scrolls
  xdotool mousemove $((4 * n)) $((164 * n))
  wait_settled none || fail "$n x: the main menu did not settle"
  while read -r name x y; do
    # The pointer on the button gives it the focus once the menu runs. The row of its focus rim
    # (above the pointer) changes when the button is drawn pressed, and shows the rim again only
    # once the menu is back with the focus on that button.
    rim="$((x - 57)) $((x + 53)) $((y - 10)) $n"
    rim_row=$((110 * n))x$n+$(((x - 57) * n))+$(((y - 10) * n))
    xdotool mousemove $((n * x + n / 2)) $((n * y + n / 2))
    # shellcheck disable=SC2086 # the rim's four numbers
    wait_until "$E2E_SETTLE_SECONDS" focus_rim $rim || fail "$n x: the pointer on $name gave it no focus"
    wait_settled none || fail "$n x: the menu did not settle with the focus on $name"
    focused=$(screen_hash "$rim_row")
    # The button is held down until the menu has drawn it pressed, so that the press cannot pass
    # unseen, and released over it: that release is what opens the page, once, with no second
    # click that could land on the page. The pointer stays on the button until the page has begun
    # to open (a picture that is neither the menu nor its pressed button): moved away sooner, it
    # can be off the button when the menu reads the release, which then opens nothing. Then it
    # goes onto the frame's pixel (4, 164), clear of every page, before the page runs and takes
    # the focus where the pointer is.
    xdotool mousedown 1
    wait_until "$E2E_SETTLE_SECONDS" rim_not "$rim_row" "$focused" || {
      xdotool mouseup 1
      fail "$n x: the press on $name was not seen"
    }
    pressed=$(screen_hash)
    xdotool mouseup 1
    wait_until "$E2E_SETTLE_SECONDS" screen_is_neither "$settled" "$pressed" ||
      fail "$n x: the release on $name opened nothing"
    xdotool mousemove $((4 * n)) $((164 * n))
    wait_settled "$settled" "$pressed" || fail "$n x: the $name page did not settle"
    screenshot -crop "$E2E_REGION" +repage -sample "$((100 / n))%" "$work/$n-$name.png"
    hold_key Escape
    wait_until "$E2E_SETTLE_SECONDS" rim_is "$rim_row" "$focused" ||
      fail "$n x: Esc on $name did not bring the menu back with the focus on $name"
  done <<<"$BUTTONS"
  hold_key Escape
  wait_exit "$pid" 30
  [ "$status" = 0 ] || fail "$n x: Esc on the menu did not end the setup (status $status)"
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
