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

# shellcheck source-path=SCRIPTDIR source=../tests/support/e2e.sh
source "$root/tests/support/e2e.sh"

# --- Looking at the screen (used under Xvfb) -----------------------------------------------------

# grab FILE: the screen as xwd writes it, kept for the pictures and read by the autoplayer.
grab() { xwd -root -silent >"$1"; }

# grab_hash FILE: the fingerprint that screen_hash gives of the screen, here of a grab.
grab_hash() {
  if [ -n "$E2E_REGION" ]; then
    convert xwd:"$1" -crop "$E2E_REGION" +repage -depth 8 rgb:- | md5sum | cut -c1-32
  else
    convert xwd:"$1" -depth 8 rgb:- | md5sum | cut -c1-32
  fi
}

# Mean brightness of a grab, 0 to 1.
brightness() { convert xwd:"$1" -colorspace gray -resize 1x1\! -format '%[fx:mean]' info:; }

# Saves grab $1 as $2.png among the pictures; with "2x" also a copy twice the size, pixels kept sharp.
save() {
  convert xwd:"$1" -strip "$out/$2.png"
  [ "${3:-}" = 2x ] && convert xwd:"$1" -strip -filter point -resize 200% "$out/$2-2x.png"
  echo "saved $2"
}

# settle SECONDS CHECK [HASH...]: waits, up to SECONDS, until the screen has settled on a picture
# that differs from every HASH and for which CHECK, given its grab, holds ("-" for no check); the
# grab is left in $work/shot.xwd, its fingerprint in settled. A picture that CHECK refuses is
# passed over: the intro stands still on dark frames before its pictures show.
settle() {
  local end=$((SECONDS + $1)) check=$2
  shift 2
  while [ $SECONDS -le $end ]; do
    program_alive
    E2E_SETTLE_SECONDS=$((end - SECONDS)) wait_settled "$@" || return 1
    grab "$work/shot.xwd"
    [ "$(grab_hash "$work/shot.xwd")" = "$settled" ] || continue  # it moved on meanwhile
    { [ "$check" = - ] || "$check" "$work/shot.xwd"; } && return 0
    set -- "$@" "$settled"
  done
  return 1
}

pid=""
start_program() {
  (cd "$work/game" && HOME="$work/home" exec "./$1" "${@:2}" >"$work/$1.log" 2>&1) &
  pid=$!
}
program_alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended early"; }
on_fail() {
  [ -n "${work:-}" ] || return 0
  local log
  for log in "$work"/*.log; do [ -f "$log" ] && echo "$log:" && tail -n 20 "$log"; done >&2
}

# Stops a program left running by a failed run: it is asked first, and killed after two seconds.
stop_program() {
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null
  wait_until 2 process_ended "$pid" || kill -9 "$pid" 2>/dev/null
}

# Waits, up to 10 s, for the program to end by itself, as it does when told to: with status 0.
wait_for_exit() {
  wait_exit "$pid" 10 || true  # (so that a failing status is read, not the end of this script)
  [ "$status" != running ] || fail "the program did not end"
  pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# --- The game, on an 800x600 screen -------------------------------------------------------------

# The title and the field are bright all over; the intro screens are mostly black, but the logo
# shows a good deal more than an empty screen.
bright_screen() { awk -v b="$(brightness "$1")" 'BEGIN { exit !(b > 0.15) }'; }
logo_shown() { awk -v b="$(brightness "$1")" 'BEGIN { exit !(b > 0.05) }'; }

shoot_game() {
  xdotool mousemove 400 300
  black=$(screen_hash "$E2E_REGION")
  E2E_TRANSIENT=$black
  start_program vell

  settle 20 logo_shown || fail "the logo did not show"
  save "$work/shot.xwd" game_logo
  settle 20 - "$settled" || fail "the compiler's credit screen did not show"
  save "$work/shot.xwd" game_credits_compiler

  # The library's credit screen: keep a frame about a second into its animation that differs from
  # the frame before it, so that it shows the animation running.
  wait_until 20 screen_differs "$settled" || fail "the library's credit screen did not show"
  local begun previous now
  begun=$(now_us)
  previous=$(screen_hash "$E2E_REGION")
  while :; do
    program_alive
    grab "$work/shot.xwd"
    now=$(grab_hash "$work/shot.xwd")
    [ "$now" != "$previous" ] && [ $(($(now_us) - begun)) -gt 1000000 ] && break
    [ $(($(now_us) - begun)) -gt 5000000 ] && fail "the library's animation did not play"
    previous=$now
    sleep 0.05
  done
  save "$work/shot.xwd" game_credits_library

  settle 20 bright_screen "$now" || fail "the title did not show"
  save "$work/shot.xwd" game_title
  local title=$settled

  # T shows the ten best games over the title; T again hides them.
  hold_key t
  settle 10 - "$title" || fail "T did not show the best games"
  save "$work/shot.xwd" game_best_games
  hold_key t
  settle 10 - || fail "the title did not settle"
  [ "$settled" = "$title" ] || fail "T did not hide the best games"

  # A step of the volume shows its note for a moment: taken as soon as it shows.
  repeat_until 10 "hold_key 9" screen_differs "$title" || fail "9 did not show the volume"
  grab "$work/shot.xwd"
  save "$work/shot.xwd" game_volume_note
  hold_key 0
  title_again() { [ "$(screen_hash "$E2E_REGION")" = "$title" ]; }
  wait_until 10 title_again || fail "the title did not come back after the volume note"

  # A short first game ended at once gives the field without objects, which the player compares
  # the screen with to find the objects.
  repeat_until 10 "hold_key p" screen_differs "$title" || fail "P did not start a game"
  hold_key Escape
  settle 10 - "$title" || fail "Esc did not end the game"
  cp "$work/shot.xwd" "$work/field.xwd"
  local game_over=$settled

  repeat_until 10 "hold_key p" screen_differs "$game_over" || fail "P did not start the second game"
  python3 "$root/scripts/screenshot_autoplay.py" "$work/field.xwd" "$work/play.xwd" 3 300 ||
    fail "no three objects in flight at once within five minutes of play"
  save "$work/play.xwd" game_play

  # P pauses: the picture says how to go on; P again resumes.
  local playing
  playing=$(screen_hash "$E2E_REGION")
  hold_key p
  settle 10 - "$playing" || fail "P did not pause the game"
  save "$work/shot.xwd" game_paused
  local paused=$settled
  hold_key p

  # The game-over screen with the game's own figures below the best result (the same as after
  # the first game when both ended at level 1 with none saved).
  hold_key Escape
  settle 10 - "$paused" || fail "Esc did not end the game"
  save "$work/shot.xwd" game_over
  game_over=$settled

  hold_key q
  settle 10 - "$game_over" || fail "Q did not return to the title"
  [ "$settled" = "$title" ] || fail "Q did not return to the title"
  hold_key Escape
  wait_for_exit

  shoot_pad_title
  shoot_new_best
}

# skip_intro: the game just started, each intro screen ended by a key as soon as it stands; the
# title's grab in $work/shot.xwd.
skip_intro() {
  local screen
  settle 20 logo_shown || fail "the logo did not show"
  for screen in "compiler credits" "library credits" title; do
    changes_screen "$settled" "hold_key space" || fail "a key did not bring the $screen"
  done
  settle 10 bright_screen || fail "the title did not show"
}

# With a pad (the emulated Linux joystick of the tests, the type the setup saves) the title names
# its buttons too.
shoot_pad_title() {
  local shim=$build/tests/support/joystick/libjoystick_device_shim.so
  [ -f "$shim" ] || fail "no $shim: the build needs its tests (BUILD_TESTING=ON)"
  mkfifo "$work/js0"
  cp "$work/game/allegro.cfg" "$work/allegro.cfg.kept" 2>/dev/null || : >"$work/allegro.cfg.kept"
  printf '\n[joystick]\njoytype = LNXA\n' >>"$work/game/allegro.cfg"
  VELL_JOYSTICK_DEVICES="$work/js0:2:8" LD_PRELOAD=$shim start_program vell
  skip_intro
  save "$work/shot.xwd" game_title_pad
  hold_key Escape
  wait_for_exit
  cp "$work/allegro.cfg.kept" "$work/game/allegro.cfg"
}

# A player's first game: its result is a new best.
shoot_new_best() {
  rm -f "$work/home/.local/state/vell/best-result" "$work/home/.local/state/vell/best-games"
  start_program vell
  skip_intro
  local title=$settled
  repeat_until 10 "hold_key p" screen_differs "$title" || fail "P did not start a game"
  hold_key Escape
  settle 10 - "$title" || fail "Esc did not end the game"
  save "$work/shot.xwd" game_over_new_best
  hold_key q
  settle 10 - || fail "Q did not return to the title"
  hold_key Escape
  wait_for_exit
}

# --- The game in a window on a 1024x768 screen ---------------------------------------------------

# Ctrl+Minus makes the game's 800x600 window 600x450 and shows its size for a moment: taken as
# soon as the window stands. The setup's the same.
shoot_window() {
  xdotool mousemove 300 200
  black=$(screen_hash "$E2E_REGION")
  E2E_TRANSIENT=$black
  start_program vell --windowed
  skip_intro
  stepped() { xwininfo -root -tree | grep '("vell" "vell")' | grep -q ' 600x450+0+0'; }
  repeat_until 10 "xdotool keydown ctrl keydown minus sleep 0.1 keyup minus keyup ctrl" stepped ||
    fail "Ctrl+Minus did not step the window"
  E2E_REGION=600x450+0+0
  settle 10 - || fail "the stepped window did not settle"
  convert xwd:"$work/shot.xwd" -crop 600x450+0+0 +repage -strip "$out/game_window_note.png"
  echo "saved game_window_note"
  E2E_REGION=""
  hold_key Escape
  wait_for_exit

  # The setup's window, three times its picture, made 880x550: the size shows in its help line's
  # row while the pointer is on no button. Below the banner, which scrolls on its own.
  start_program setup --windowed
  setup_window() { xwininfo -root -tree | grep '("vell-setup" "vell-setup")' | grep -q " $1+0+0"; }
  wait_until 20 setup_window 960x600 || fail "the setup's window did not show"
  xdotool mousemove 12 490
  E2E_REGION=960x540+0+60
  settle 20 - || fail "the setup's main menu did not settle"
  local menu=$settled
  repeat_until 10 "xdotool keydown ctrl keydown minus sleep 0.1 keyup minus keyup ctrl" \
    setup_window 880x550 || fail "Ctrl+Minus did not step the setup's window"
  xdotool mousemove 11 450
  E2E_REGION=880x495+0+55
  settle 10 - "$menu" || fail "the stepped setup window did not settle"
  convert xwd:"$work/shot.xwd" -crop 880x550+0+0 +repage -strip "$out/setup_window_note.png"
  echo "saved setup_window_note"
  E2E_REGION=""
  hold_key Escape
  wait_for_exit
}

# --- The setup, on a 320x200 screen -------------------------------------------------------------

# Clicks at ($1, $2) once the screen stands still, waits for what the click brings (a click that
# changed nothing is made again; with "same" as $4 it may change nothing) and grabs it; the wait
# also keeps two clicks from making a double click.
step() {
  click_step "$@"
  settle 10 - || fail "the screen did not settle after: $3"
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
  local before=$settled frames=$work/frames n=0 last="" now changed end
  mkdir -p "$frames"
  click "$1" "$2"
  changed=$EPOCHREALTIME
  end=$((SECONDS + 10))
  while :; do
    [ $SECONDS -lt $end ] || fail "the page did not settle after the click"
    program_alive
    grab "$frames/$n.xwd"
    now=$(grab_hash "$frames/$n.xwd")
    echo "$n $EPOCHREALTIME $now" >>"$frames/list"
    [ "$now" != "$last" ] && changed=$EPOCHREALTIME
    last=$now
    n=$((n + 1))
    [ "$now" != "$before" ] && awk -v a="$changed" -v b="$EPOCHREALTIME" 'BEGIN { exit !(b - a > 0.6) }' &&
      break
  done
  settled=$now
  cp "$frames/$((n - 1)).xwd" "$work/shot.xwd"
  local chosen
  chosen=$(awk -v before="$before" -v page="$settled" -v black="$black" -v rest="$changed" '
    $3 != before && $3 != page && $3 != black {
      d = rest - 0.25 - $2; if (d < 0) d = -d
      if (best == "" || d < best_d) { best = $1; best_d = d } }
    END { print best }' "$frames/list")
  [ -n "$chosen" ] || fail "no frame of the transition was caught"
  save "$frames/$chosen.xwd" "$3" 2x
}

shoot_setup() {
  # The banner and the help line scroll on their own: only the rows between them are compared.
  E2E_REGION=320x160+0+20
  xdotool mousemove 160 10
  black=$(screen_hash "$E2E_REGION")
  E2E_TRANSIENT=$black
  start_program setup
  settle 20 - || fail "the main menu did not show"
  xdotool mousemove 270 71
  settle 5 - || fail "the main menu did not settle"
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
  settle 10 - "$settled" || fail "Esc did not close the parameter dialog"

  step 140 99 "Locale"
  wait_for_help_text "the keyboard list" 350
  save "$work/shot.xwd" setup_locale 2x
  hold_key Escape
  settle 10 - "$settled" || fail "Esc did not close the Locale page"

  # Without a joystick device, the none type needs no calibration and goes straight to the test
  # screen, drawn over the notice overlay.
  step 227 99 "Joystick"
  step 150 67 "No joystick in the list of joystick types" same
  step 92 148 "OK on the Joystick page"
  save "$work/shot.xwd" setup_joystick_test 2x
  hold_key Return
  settle 10 - "$settled" || fail "Enter did not end the joystick test"

  click 227 155  # Just Exit
  wait_for_exit
}

# --- Driver: build, prepare scratch folders, run each program under its own X server -----------

case "${1:-}" in
--game | --setup | --window)
  work=$2
  out=$3
  E2E_FAILURE_SHOT=$work/failure.png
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

# The programs only ever run under the private servers; a failure before them has no screen to show.
unset DISPLAY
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
  # The title and game-over pictures show a best result, and the table the best games, as a player
  # who has played before sees them.
  mkdir -p "$work/home/.local/state/vell"
  printf 'level 12\nsaved 45\n' >"$work/home/.local/state/vell/best-result"
  printf '%s\n' '12 40 2026-12-24' '11 45 2026-12-27' '9 31 2026-12-20' '9 28 2027-01-02' \
    '8 30 2026-12-19' '7 22 2026-12-31' '6 19 2026-12-18' '5 17 2027-01-01' '3 9 2026-12-22' \
    '2 5 2026-12-17' >"$work/home/.local/state/vell/best-games"
  echo "$work"
}

# The pictures replace those in docs/screenshots/ only when every one of them was taken.
pictures=$scratch/pictures
mkdir -p "$pictures" "$out"
"$root/tests/support/with_xvfb.sh" 800x600x24 "$0" --game "$(prepare game)" "$pictures"
"$root/tests/support/with_xvfb.sh" 320x200x24 "$0" --setup "$(prepare setup)" "$pictures"
"$root/tests/support/with_xvfb.sh" 1024x768x24 "$0" --window "$(prepare window)" "$pictures"
cp "$pictures"/*.png "$out/"
echo "screenshots: $(find "$pictures" -name '*.png' | wc -l) pictures in ${out#"$root"/}"
