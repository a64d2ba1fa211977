#!/usr/bin/env bash
# Alt+Enter and F11 switch between window and full screen at any moment, every state kept (run by
# with_xvfb.sh): switch.sh CASE DIST_DIR
#   timedemo  a --timedemo with Alt+Enter halfway ends in the final state of one without
#   dialog    the setup's Mouse page in full screen, Alt+Enter: the same page in a window, the
#             same picture; F11: back in full screen
#   alert     the Locale page's alert (no keyboard.dat): Alt+Enter keeps it open (the Enter is
#             taken, not pressed on the alert); a click on its Ok in the window closes it
#   resize    the setup's window resized from outside (as a window manager does) gets a picture
#             of the new size; Ctrl+Minus and Ctrl+Plus step to the sizes below and above; the
#             last size is remembered
#   scale-1080, scale-2160  the game on a 1920x1080 or 3840x2160 screen: a --scale too large
#             for it is told in one line and opens the largest window of the picture's shape that
#             fits; a --scale with decimals that fits opens its own size, untold
set -u
case_name=$1
dist=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$here/../support/e2e.sh"
scratch_folder vell-switch
export XDG_CONFIG_HOME=$work/config
choice_file() { echo "$XDG_CONFIG_HOME/vell/$1"; }

alt_enter() {
  xdotool keydown alt keydown Return
  sleep 0.1
  xdotool keyup Return keyup alt
}

# The sizes of the programs' top-level windows (the managed one, and the full screen's own).
window_size() { xwininfo -root -tree | grep '("vell' | grep -o ' [0-9]*x[0-9]*+' | tr -d ' +' | xargs; }
is_window() { window_size | grep -qw "$1"; }

# The window size the setup remembers is $1.
remembered() { grep -q "^window = $1\$" "$(choice_file setup-display.cfg)" 2>/dev/null; }

start_in() {
  (cd "$1" && HOME="$1" exec "./$2" "${@:3}" >"$1/stdout" 2>"$1/stderr") &
  pid=$!
}

case $case_name in
timedemo)
  demo=$here/../replay/perfect.demo
  for run in plain switched; do
    mkdir -p "$work/$run"
    cp "$dist/vell" "$work/$run/"
    cp -r "$dist/vellres" "$work/$run/"
    printf '[sound]\ndigi_card = 0\nmidi_card = 0\n' >"$work/$run/allegro.cfg"
  done
  (cd "$work/plain" && HOME="$work/plain" ./vell --windowed --timedemo "$demo" --dump-state >stdout 2>stderr) ||
    fail "the plain run ended with status $?"
  # The switched run starts in full screen, scaled; once play is shown, Alt+Enter makes it a
  # window of the frame's size, where the rest of the demo is copied.
  start_in "$work/switched" vell --full-screen --timedemo "$demo" --dump-state
  wait_until 30 is_window 1024x768 || fail "no full screen: $(window_size)"
  black=$(black_hash 1024x768)
  wait_until 30 screen_differs "$black" || fail "nothing is shown on the full screen"
  alt_enter
  wait_exit "$pid" 120
  [ "$status" = 0 ] || fail "the switched run ended with status $status: $(cat "$work/switched/stderr")"
  grep -q '^screen = window$' "$(choice_file display.cfg)" 2>/dev/null ||
    fail "the switch did not happen while the demo ran (no window remembered)"
  tail -n +2 "$work/switched/stdout" >"$work/switched.state"
  tail -n +2 "$work/plain/stdout" | diff - "$work/switched.state" ||
    fail "the final state after a switch differs from the plain run's"
  diff "$here/../replay/perfect.state" "$work/switched.state" || fail "not the demo's committed state"
  ;;
dialog | alert)
  mkdir -p "$work/setup"
  cp "$dist/setup" "$work/setup/"
  [ "$case_name" = dialog ] && cp "$dist/keyboard.dat" "$dist/language.dat" "$work/setup/"
  start_in "$work/setup" setup --look integer
  # Full screen 1920x1080: the frame five times, at (160, 40). Buttons by their frame centres.
  at() { echo $((160 + 5 * $1 + 2)) $((40 + 5 * $2 + 2)); }
  E2E_REGION=1600x920+160+40  # above the help line
  wait_until 30 is_window 1920x1080 || fail "no full screen: $(window_size)"
  wait_settled none || fail "the main menu did not settle"
  menu=$settled
  if [ "$case_name" = dialog ]; then
    # shellcheck disable=SC2046
    changes_screen "$menu" "click $(at 91 127)" || fail "the Mouse page did not open"
  else
    # shellcheck disable=SC2046
    changes_screen "$menu" "click $(at 91 99)" || fail "no alert after clicking Locale"
  fi
  # The pointer onto the frame's pixel (4, 164), below everything of the page.
  xdotool mousemove $((160 + 20)) $((40 + 820))
  wait_settled none || fail "the $case_name did not settle"
  screenshot -crop 1600x920+160+40 +repage "$work/full.png"
  alt_enter
  wait_until 15 is_window 1600x1000 || fail "Alt+Enter gave no 1600x1000 window: $(window_size)"
  xdotool mousemove 20 820
  E2E_REGION=1600x920+0+0
  wait_settled none || fail "the window did not settle"
  screenshot -crop 1600x920+0+0 +repage "$work/window.png"
  differ=$(compare -metric AE "$work/full.png" "$work/window.png" null: 2>&1)
  [ "$differ" = 0 ] || fail "the $case_name in the window is not the one of the full screen: $differ pixels"
  if [ "$case_name" = alert ]; then
    alert=$settled
    changes_screen "$alert" "click $((5 * 160 + 2)) $((5 * 132 + 2))" ||
      fail "a click on Ok in the window did not close the alert"
  fi
  hold_key F11
  wait_until 15 is_window 1920x1080 || fail "F11 gave no full screen: $(window_size)"
  grep -q '^screen = full screen$' "$(choice_file setup-display.cfg)" || fail "the full screen is not remembered"
  grep -q '^look = integer$' "$(choice_file setup-display.cfg)" || fail "the look is not remembered"
  kill "$pid"
  wait "$pid" 2>/dev/null
  pid=""
  ;;
resize)
  mkdir -p "$work/setup"
  cp "$dist/setup" "$work/setup/"
  start_in "$work/setup" setup --windowed
  wait_until 30 is_window 1600x1000 || fail "no 1600x1000 window: $(window_size)"
  wm_window=$(xwininfo -root -tree | grep '"Vell Setup"' | awk '{print $1}')
  xdotool windowsize "$wm_window" 1000 700
  wait_until 15 remembered 1000x700 || fail "the resized window is not followed: $(window_size)"
  # The picture, 1000x625 at y = 37, fills the new window's width.
  xdotool mousemove 500 690
  E2E_REGION=1000x700+0+0
  wait_settled none || fail "the resized window did not settle"
  [ "$(screenshot -crop 1000x1+0+350 +repage -format '%[fx:maxima.r]' info:)" != 0 ] ||
    fail "no picture across the resized window"
  [ "$(screenshot -crop 1000x30+0+0 +repage -format '%[fx:maxima.r]' info:)" = 0 ] ||
    fail "the rows above the picture are not black"
  # Without a window manager the keys go to the window under the pointer: it stays inside.
  xdotool mousemove 100 100
  xdotool keydown ctrl keydown minus
  sleep 0.1
  xdotool keyup minus keyup ctrl
  wait_until 15 remembered 960x600 || fail "Ctrl+Minus gave no 960x600 window: $(window_size)"
  xdotool keydown ctrl keydown equal
  sleep 0.1
  xdotool keyup equal keyup ctrl
  wait_until 15 remembered 1040x650 || fail "Ctrl+Plus gave no 1040x650 window: $(window_size)"
  is_window 1040x650 || fail "the window is not 1040x650: $(window_size)"
  kill "$pid"
  wait "$pid" 2>/dev/null
  pid=""
  ;;
scale-1080 | scale-2160)
  mkdir -p "$work/game"
  cp "$dist/vell" "$work/game/"
  cp -r "$dist/vellres" "$work/game/"
  printf '[sound]\ndigi_card = 0\nmidi_card = 0\n' >"$work/game/allegro.cfg"
  if [ "$case_name" = scale-1080 ]; then
    runs="2:1600x1200:1440x1080 1.5:1200x900:"
    area=1920x1080
  else
    runs="3.75:3000x2250:2880x2160 2.25:1800x1350:"
    area=3840x2160
  fi
  for run in $runs; do
    IFS=: read -r scale asked largest <<<"$run"
    # A watched demo: the game's window without its intro.
    start_in "$work/game" vell --scale "$scale" --playdemo "$here/../replay/perfect.demo"
    want=${largest:-$asked}
    wait_until 30 is_window "$want" || fail "--scale $scale gave no $want window: $(window_size)"
    kill "$pid"
    wait "$pid" 2>/dev/null
    pid=""
    told=$(grep -c 'larger than' "$work/game/stderr")
    if [ -n "$largest" ]; then
      [ "$told" -eq 1 ] || fail "--scale $scale: not told in one line: $(cat "$work/game/stderr")"
      grep -qx "vell: --scale $scale gives a $asked window, larger than the desktop's work area of $area; the largest that fits, $largest, is used." \
        "$work/game/stderr" || fail "--scale $scale: $(cat "$work/game/stderr")"
    else
      [ "$told" -eq 0 ] || fail "--scale $scale fits, yet was told: $(cat "$work/game/stderr")"
    fi
  done
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "PASS: $case_name"
