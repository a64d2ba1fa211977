#!/usr/bin/env bash
# Regenerates the pictures in docs/screenshots/: builds if needed, starts the built game and setup
# under private Xvfb servers, each in a scratch copy of the game folder (build/ stays untouched),
# drives them with real input through xdotool and saves what the screen shows (xwd, convert).
# Usage: ./scripts/screenshots.sh   (BUILD_DIR as for build.sh). Every wait polls, with a bound.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
dist=$build/dist
out=$root/docs/screenshots

fail() {
  echo "screenshots: $*" >&2
  [ -n "${work:-}" ] && [ -f "$work/shot.xwd" ] && convert xwd:"$work/shot.xwd" "$work/last-shot.png" &&
    echo "screenshots: the last look at the screen is $work/last-shot.png" >&2
  exit 1
}

# --- Looking at the screen and giving input (used under Xvfb) ---------------------------------

grab() { xwd -root -silent >"$1"; }

# Fingerprint of rows $2 to $2+$3 of a grab (all rows when not given): a part that scrolls on its
# own, such as the setup's help line, can so be left out.
fingerprint() {
  local header line start
  if [ -z "${2:-}" ]; then
    md5sum <"$1" | cut -c1-32
    return
  fi
  read -r -a header < <(od -An -tu4 --endian=big -w100 -N100 "$1")
  line=${header[12]}
  start=$((header[0] + header[19] * 12 + $2 * line))
  dd if="$1" iflag=skip_bytes,count_bytes skip=$start count=$(($3 * line)) status=none | md5sum | cut -c1-32
}

# Mean brightness of a grab, 0 to 1.
brightness() { convert xwd:"$1" -colorspace gray -resize 1x1\! -format '%[fx:mean]' info:; }

# Saves grab $1 as $2.png among the pictures; with "2x" also a copy twice the size, pixels kept sharp.
save() {
  convert xwd:"$1" -strip "$out/$2.png"
  [ "${3:-}" = 2x ] && convert xwd:"$1" -strip -filter point -resize 200% "$out/$2-2x.png"
  echo "saved $2"
}

# Holds a key about 100 ms, long enough for code that polls held keys.
hold_key() { xdotool keydown "$1" sleep 0.1 keyup "$1"; }

# A click as the library sees one: button down and up 200 ms apart.
click() { xdotool mousemove "$1" "$2" sleep 0.1 mousedown 1 sleep 0.2 mouseup 1; }

# Waits, up to $2 seconds, until the screen differs from fingerprint $1, is not black and has
# stood still over $looks more looks; an optional command $3 (given the grab) must then agree.
# The settled grab is left in $work/shot.xwd, its fingerprint in $screen. The part fingerprinted
# is $region (empty for the whole screen, else first row and number of rows).
looks=3
region=()
settle_after() {
  local before=$1 seconds=$2 check=${3:-} last="" now same=0 end
  end=$((SECONDS + seconds))
  while [ $SECONDS -lt $end ]; do
    program_alive
    grab "$work/shot.xwd"
    now=$(fingerprint "$work/shot.xwd" "${region[@]}")
    if [ "$now" != "$before" ] && [ "$now" != "$black" ] && [ "$now" = "$last" ]; then
      same=$((same + 1))
      if [ $same -ge $looks ] && { [ -z "$check" ] || $check "$work/shot.xwd"; }; then
        screen=$now
        return 0
      fi
    else
      same=0
    fi
    last=$now
    sleep 0.05
  done
  return 1
}

# Waits, up to $2 seconds, until the screen's fingerprint is no longer $1 (grab in $work/shot.xwd).
wait_for_change() {
  local end=$((SECONDS + $2))
  while [ $SECONDS -lt $end ]; do
    program_alive
    grab "$work/shot.xwd"
    [ "$(fingerprint "$work/shot.xwd" "${region[@]}")" != "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

pid=""
start_program() {
  (cd "$work/game" && HOME="$work/home" exec "./$1" >"$work/$1.log" 2>&1) &
  pid=$!
}
program_alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended early (log: $work/*.log)"; }

# Stops a program left running by a failed run: it is asked first, and killed after two seconds.
stop_program() {
  local i
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null
  for ((i = 0; i < 20; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null
}

# Waits, up to 10 s, for the program to end by itself.
wait_for_exit() {
  local i
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; pid=""; return 0; }
    sleep 0.1
  done
  fail "the program did not end"
}

# --- The game, on an 800x600 screen -------------------------------------------------------------

# The title and the field are bright all over; the intro screens are mostly black, but the logo
# shows a good deal more than an empty screen.
bright_screen() { awk -v b="$(brightness "$1")" 'BEGIN { exit !(b > 0.15) }'; }
logo_shown() { awk -v b="$(brightness "$1")" 'BEGIN { exit !(b > 0.05) }'; }

shoot_game() {
  xdotool mousemove 400 300
  grab "$work/shot.xwd"
  black=$(fingerprint "$work/shot.xwd")
  start_program vell

  settle_after "$black" 20 logo_shown || fail "the logo did not show"
  save "$work/shot.xwd" game_logo
  settle_after "$screen" 20 || fail "the compiler's credit screen did not show"
  save "$work/shot.xwd" game_credits_compiler

  # The library's credit screen: keep a frame about a second into its animation that differs from
  # the frame before it, so that it shows the animation running.
  wait_for_change "$screen" 20 || fail "the library's credit screen did not show"
  local begun=$EPOCHREALTIME previous
  previous=$(fingerprint "$work/shot.xwd")
  while :; do
    program_alive
    grab "$work/shot.xwd"
    now=$(fingerprint "$work/shot.xwd")
    if [ "$now" != "$previous" ] && awk -v a="$begun" -v b="$EPOCHREALTIME" 'BEGIN { exit !(b - a > 1.0) }'; then
      break
    fi
    awk -v a="$begun" -v b="$EPOCHREALTIME" 'BEGIN { exit !(b - a > 5) }' &&
      fail "the library's animation did not play"
    previous=$now
    sleep 0.05
  done
  save "$work/shot.xwd" game_credits_library

  settle_after "$now" 20 bright_screen || fail "the title did not show"
  save "$work/shot.xwd" game_title
  local title=$screen

  # A short first game ended at once gives the field without objects, which the player compares
  # the screen with to find the objects.
  hold_key p
  wait_for_change "$title" 10 || fail "P did not start a game"
  hold_key Escape
  settle_after "$title" 10 || fail "Esc did not end the game"
  cp "$work/shot.xwd" "$work/field.xwd"
  local game_over=$screen

  hold_key p
  wait_for_change "$game_over" 10 || fail "P did not start the second game"
  python3 "$root/scripts/screenshot_autoplay.py" "$work/field.xwd" "$work/play.xwd" 3 300 ||
    fail "no three objects in flight at once within five minutes of play"
  save "$work/play.xwd" game_play

  hold_key Escape
  settle_after "" 10 || fail "Esc did not end the game"
  [ "$screen" = "$game_over" ] || fail "the game-over screen differs from the first one"
  save "$work/shot.xwd" game_over

  hold_key q
  settle_after "$game_over" 10 || fail "Q did not return to the title"
  [ "$screen" = "$title" ] || fail "Q did not return to the title"
  hold_key Escape
  wait_for_exit
}

# --- The setup, on a 320x200 screen -------------------------------------------------------------

# Points at ($1, $2), lets the screen settle, clicks and waits for what the click brings, so that
# the change seen comes from the click; the wait also keeps two clicks from making a double click.
step() {
  xdotool mousemove "$1" "$2"
  settle_after "" 10 || fail "the screen did not settle before: $3"
  xdotool mousedown 1 sleep 0.2 mouseup 1
  settle_after "$screen" 10 || fail "nothing new showed after: $3"
}

# The same for a click that may leave the screen as it was (an entry already selected).
select_entry() {
  xdotool mousemove "$1" "$2"
  settle_after "" 10 || fail "the screen did not settle before: $3"
  xdotool mousedown 1 sleep 0.2 mouseup 1
  settle_after "" 10 || fail "the screen did not settle after: $3"
}

# Number of lit pixels in the setup's help line (the bottom 16 rows) of a grab.
help_lit() {
  convert xwd:"$1" -crop 320x16+0+184 +repage -colorspace gray -threshold 20% -format '%[fx:int(mean*w*h)]' info:
}

# Waits, up to 10 s, until the help text, which scrolls through from the right, lights $2 pixels
# of the help line (a line filled with text lights about 850; grab in $work/shot.xwd). Now and
# then the first pointer move after start-up does not give the object under it the focus; when
# the line stays dark for two seconds, the pointer leaves (to the banner) and comes back.
wait_for_help_text() {
  local end=$((SECONDS + 10)) dark=0 lit X Y
  while [ $SECONDS -lt $end ]; do
    program_alive
    grab "$work/shot.xwd"
    lit=$(help_lit "$work/shot.xwd")
    [ "$lit" -ge "$2" ] && return 0
    if [ "$lit" -gt 0 ]; then dark=0; else dark=$((dark + 1)); fi
    if [ $dark -ge 20 ]; then
      eval "$(xdotool getmouselocation --shell)"
      xdotool mousemove 160 8 sleep 0.2 mousemove "$X" "$Y"
      dark=0
    fi
    sleep 0.05
  done
  fail "the help line showed no text: $1"
}

# Clicks at ($1, $2) and grabs the screen in a tight loop until the page that the click opens has
# stood still for 0.6 s; keeps, as picture $3, the frame of the page's entry nearest
# to a quarter of a second before it came to rest, among those that differ from the screen before
# the click and from the page.
shoot_transition() {
  local before=$screen frames=$work/frames n=0 last="" now changed end
  mkdir -p "$frames"
  click "$1" "$2"
  changed=$EPOCHREALTIME
  end=$((SECONDS + 10))
  while :; do
    [ $SECONDS -lt $end ] || fail "the page did not settle after the click"
    program_alive
    grab "$frames/$n.xwd"
    now=$(fingerprint "$frames/$n.xwd" "${region[@]}")
    echo "$n $EPOCHREALTIME $now" >>"$frames/list"
    [ "$now" != "$last" ] && changed=$EPOCHREALTIME
    last=$now
    n=$((n + 1))
    [ "$now" != "$before" ] && awk -v a="$changed" -v b="$EPOCHREALTIME" 'BEGIN { exit !(b - a > 0.6) }' &&
      break
  done
  screen=$now
  cp "$frames/$((n - 1)).xwd" "$work/shot.xwd"
  local chosen
  chosen=$(awk -v before="$before" -v page="$screen" -v black="$black" -v rest="$changed" '
    $3 != before && $3 != page && $3 != black {
      d = rest - 0.25 - $2; if (d < 0) d = -d
      if (best == "" || d < best_d) { best = $1; best_d = d } }
    END { print best }' "$frames/list")
  [ -n "$chosen" ] || fail "no frame of the transition was caught"
  save "$frames/$chosen.xwd" "$3" 2x
}

shoot_setup() {
  # The banner and the help line scroll on their own: only the rows between them are compared. The
  # last frames of an easing transition can repeat while it still runs, so a screen must stand
  # still for a while.
  region=(20 160)
  looks=6
  xdotool mousemove 160 10
  grab "$work/shot.xwd"
  black=$(fingerprint "$work/shot.xwd" "${region[@]}")
  start_program setup
  settle_after "$black" 20 || fail "the main menu did not show"
  xdotool mousemove 270 71
  settle_after "" 5 || fail "the main menu did not settle"
  wait_for_help_text "Midi Driver" 700
  save "$work/shot.xwd" setup_main_menu 2x

  shoot_transition 270 71 setup_transition
  step 200 82 "DIGMID in the list of MIDI drivers"
  wait_for_help_text "DIGMID" 700
  save "$work/shot.xwd" setup_driver_dialog 2x
  step 92 148 "OK in the driver dialog"
  xdotool mousemove 141 91  # over the patch set's box: its help text shows
  wait_for_help_text "the patch set" 700
  save "$work/shot.xwd" setup_parameter_dialog 2x
  hold_key Escape
  settle_after "$screen" 10 || fail "Esc did not close the parameter dialog"

  step 140 99 "Locale"
  wait_for_help_text "the keyboard list" 350
  save "$work/shot.xwd" setup_locale 2x
  hold_key Escape
  settle_after "$screen" 10 || fail "Esc did not close the Locale page"

  # Without a joystick device, the none type needs no calibration and goes straight to the test
  # screen, drawn over the notice overlay.
  step 227 99 "Joystick"
  select_entry 150 67 "No joystick in the list of joystick types"
  step 92 148 "OK on the Joystick page"
  save "$work/shot.xwd" setup_joystick_test 2x
  hold_key Return
  settle_after "$screen" 10 || fail "Enter did not end the joystick test"

  click 227 155  # Just Exit
  wait_for_exit
}

# --- Driver: build, prepare scratch folders, run each program under its own X server -----------

case "${1:-}" in
--game | --setup)
  work=$2
  out=$3
  trap stop_program EXIT
  "shoot_${1#--}"
  exit 0
  ;;
"") ;;
*)
  echo "usage: $0" >&2
  exit 2
  ;;
esac

for tool in Xvfb xdotool xwd convert python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/bootstrap.sh installs it)"
done
"$root/scripts/build.sh" >/dev/null
scratch=$(mktemp -d /tmp/vell-screenshots.XXXXXX)
# A failed run keeps its scratch folder, with the last look at the screen, for a look afterwards.
remove_scratch() { [ $? -eq 0 ] && rm -rf "$scratch"; }
trap remove_scratch EXIT

# A copy of the game folder whose HOME records sound into a file, so that the sound drivers install.
prepare() {
  local work=$scratch/$1
  mkdir -p "$work/home"
  cp -r "$dist" "$work/game"
  rm -f "$work/game/allegro.cfg" "$work/game/log.txt"
  printf 'pcm.!default { type file slave.pcm "null" file "%s/sound.raw" format "raw" }\n' \
    "$work" >"$work/home/.asoundrc"
  [ -f /etc/timidity/freepats.cfg ] &&
    printf '[sound]\npatches = /etc/timidity/freepats.cfg\n' >"$work/game/allegro.cfg"
  echo "$work"
}

# The pictures replace those in docs/screenshots/ only when every one of them was taken.
pictures=$scratch/pictures
mkdir -p "$pictures" "$out"
"$root/tests/support/with_xvfb.sh" 800x600x24 "$0" --game "$(prepare game)" "$pictures"
"$root/tests/support/with_xvfb.sh" 320x200x24 "$0" --setup "$(prepare setup)" "$pictures"
cp "$pictures"/*.png "$out/"
echo "screenshots: $(find "$pictures" -name '*.png' | wc -l) pictures in ${out#"$root"/}"
