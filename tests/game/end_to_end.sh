#!/usr/bin/env bash
# The built game run for real: end_to_end.sh CASE DIST_DIR DAT (the library's dat tool), CASE one of
#   play          title, P to play, Esc to game over, Q to title, Esc to quit (needs DISPLAY and the
#                 real vellres/; exits 77, a skip, while vellres/vell.dat has not been built)
#   intro-skip    a key ends the logo, a click the compiler credits, P held the animation; the
#                 title stays while P is held, and P pressed again plays (needs DISPLAY and the
#                 real vellres/, exits 77 as play does)
#   best-result   demos leave the state folder alone; a damaged best-result file is told in one
#                 line and nothing is shown; a game writes the file, the next run shows it (needs
#                 DISPLAY and the real vellres/, exits 77 as play does)
#   no-display    without DISPLAY: status 255 and one line on stderr
#   missing-data  without vellres/: log.txt is "Not dat file." CR LF, the message is clicked away,
#                 the status is not 0 (needs DISPLAY)
# Each case runs a copy of the game folder in a scratch folder, so that runs never share log.txt
# or allegro.cfg. Every wait polls with a bound.
set -u
case_name=$1
dist=$(cd "$2" && pwd)
dat=$3
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"
scratch_folder vell-e2e
on_fail() { [ -s "$work/stderr" ] && { echo "--- the game's stderr:" >&2; tail -40 "$work/stderr" >&2; }; }

# Sound goes into a file through ALSA; the wavetable MIDI driver gets Debian's patch set.
prepare_folder() {
  mkdir -p "$work/game" "$work/home"
  cp "$dist/vell" "$work/game/"
  alsa_file_sink "$work/home" "$work/sound.raw"
  printf '[sound]\npatches = /etc/timidity/freepats.cfg\n' >"$work/game/allegro.cfg"
  printf 'from an earlier run\r\n' >"$work/game/log.txt"
}

# The game folder with the real vellres/; the case is skipped (77) while vell.dat has not been
# built.
prepare_real_folder() {
  [ -f "$dist/vellres/vell.dat" ] || {
    echo "SKIP: $dist/vellres/vell.dat has not been built"
    exit 77
  }
  [ -n "${DISPLAY:-}" ] || fail "no DISPLAY"
  prepare_folder
  cp -r "$dist/vellres" "$work/game/"
}

# In sanitized builds, leaks are left to the unit tests: ALSA and the library's unloaded plugins
# keep a few allocations to the end of the process, which would turn the exit status to 1.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

start_game() {
  (cd "$work/game" && HOME="$work/home" exec ./vell >"$work/stdout" 2>"$work/stderr") &
  pid=$!
}

# Number of pixels of region WxH+X+Y that differ between two pictures by more than a 16-bit
# colour's rounding.
region_difference() {
  convert "$1" -crop "$3" +repage "$work/a.png"
  convert "$2" -crop "$3" +repage "$work/b.png"
  compare -metric AE -fuzz 6% "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1
}

# region_is REFERENCE REGION same|differs: region WxH+X+Y of the screen matches REFERENCE (at most
# 1% of its pixels differ), or no longer does; the game must still run.
region_is() {
  local reference=$1 region=$2 wanted=$3 diff size
  size=$(($(echo "$region" | cut -dx -f1) * $(echo "$region" | cut -dx -f2 | cut -d+ -f1)))
  kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for $reference $wanted in $region"
  screenshot png:"$work/shot.png"
  diff=$(region_difference "$work/shot.png" "$reference" "$region")
  if [ "$wanted" = same ]; then [ "$diff" -le $((size / 100)) ]; else [ "$diff" -gt $((size / 100)) ]; fi
}

# Polls the screen for up to $1 seconds until region $3 is $4 ("same" or "differs") to reference $2.
wait_for_region() {
  wait_until "$1" region_is "$2" "$3" "$4" ||
    fail "region $3 of the screen never became $4 to $2"
}

# press_for_region KEY REFERENCE REGION same|differs: holds KEY until the region is as wanted; the
# game's keys do nothing more when held again once seen.
press_for_region() {
  repeat_until "$E2E_SETTLE_SECONDS" "hold_key $1" region_is "$2" "$3" "$4" ||
    fail "region $3 of the screen never became $4 to $2 after $1"
}

# The library's message box is shown (its window is put in window); the game must still run.
message_box() {
  kill -0 "$pid" 2>/dev/null || fail "the game ended without showing its message"
  window=$(xdotool search --class xmessage 2>/dev/null | head -1)
  [ -n "$window" ]
}

# Left or top edge of a length centred on a point: nearest integer to point - length / 2, a half
# going to the even neighbour.
centred_at() {
  awk -v p="$1" -v n="$2" 'BEGIN { v = p - n / 2; r = int(v);
    if (v - r == 0.5) print (r % 2 == 0 ? r : r + 1); else print int(v + 0.5) }'
}

# centred_logo LOGO: the black screen with vellres/LOGO.bmp centred on (400, 300), written to
# $work/LOGO.png; the logo's region WxH+X+Y is put in logo_region.
centred_logo() {
  local file=$work/game/vellres/$1.bmp w h x y
  read -r w h < <(identify -format '%w %h\n' "$file") || fail "cannot read $file"
  x=$(centred_at 400 "$w")
  y=$(centred_at 300 "$h")
  convert -size 800x600 xc:black "$file" -geometry "+$x+$y" -composite png:"$work/$1.png"
  logo_region=${w}x${h}+$x+$y
}

# A key that ends an intro screen, then whether the title is there (below the best result's line,
# above the controls).
space_to_title() {
  hold_key space
  region_is "$title" 800x320+0+40 same
}

# A picture of the game's datafile, exported by the library's tool to $work/object<index>.png.
export_object() { datafile_png "$dat" "$dist/vellres/vell.dat" "$1" "$work/object$1.png"; }

case "$case_name" in
play)
  prepare_real_folder
  for index in 3 10 12; do export_object $index; done
  field=$work/object3.png
  title=$work/object10.png
  start_game
  xdotool mousemove 400 300

  # The intro: each logo centred on (400, 300) (a half pixel to the even neighbour), then the title's
  # picture above its prompts.
  for logo in logo2 trellogo; do
    centred_logo $logo
    wait_for_region 15 "$work/$logo.png" "$logo_region" same
  done
  # The library's credits: its line 4 starts right of the compiler's, and the animation plays in
  # the middle of the black screen.
  convert -size 800x600 xc:black png:"$work/black.png"
  wait_for_region 15 "$work/black.png" 16x10+572+550 same
  wait_for_region 15 "$work/black.png" 320x240+240+180 differs
  wait_for_region 60 "$title" 800x360+0+0 same
  [ -e "$work/game/log.txt" ] && fail "log.txt of the earlier run is still there"

  press_for_region p "$title" 800x360+0+0 differs
  # Play: the band between the counters and the highest arc shows the field's own picture.
  wait_for_region "$E2E_SETTLE_SECONDS" "$field" 800x45+0+50 same
  # The catcher follows the mouse from lane to lane.
  convert "$work/object12.png" -fuzz 3% -transparent '#ff00ff' png:"$work/catcher.png"
  for lane in "100 170" "400 360" "700 540" "314 170" "315 360"; do
    read -r mouse left <<<"$lane"
    xdotool mousemove "$mouse" 300
    convert "$field" "$work/catcher.png" -geometry "+$left+565" -composite png:"$work/with_catcher.png"
    wait_for_region "$E2E_SETTLE_SECONDS" "$work/with_catcher.png" "99x34+$left+565" same
  done

  # Game over writes "GameOver" where play shows only the field; right of the line of the game
  # just played (and its "New best") the band below the top row is the field's own picture.
  press_for_region Escape "$field" 160x28+300+100 differs
  wait_for_region "$E2E_SETTLE_SECONDS" "$field" 150x45+650+50 same

  # Below the best result, which the title shows at its top after a game.
  press_for_region q "$title" 800x320+0+40 same

  until_exit "$pid" "$E2E_EXIT_SECONDS" "hold_key Escape"
  [ "$status" != running ] || fail "the game did not quit from the title on Esc"
  pid=""
  [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
  [ -e "$work/game/log.txt" ] && fail "a clean run wrote log.txt"
  [ -s "$work/sound.raw" ] || fail "no sound reached the ALSA file sink"
  ;;

intro-skip)
  prepare_real_folder
  export_object 10
  title=$work/object10.png
  convert -size 800x600 xc:black png:"$work/black.png"
  start_game
  xdotool mousemove 400 300
  # Each input is made again until its screen has gone: one made before the screen began is not
  # a press on it.
  centred_logo logo2
  wait_for_region 30 "$work/logo2.png" "$logo_region" same
  shown=$(now_us)
  press_for_region space "$work/logo2.png" "$logo_region" differs
  # The compiler credits' line 4 starts at x = 572, left of every other line of both screens.
  wait_for_region 15 "$work/black.png" 16x10+572+550 differs
  repeat_until 15 "click 400 300" region_is "$work/black.png" 16x10+572+550 same ||
    fail "a click did not end the compiler credits"
  # The animation plays in the middle of the library credits; P held from here on ends it.
  wait_for_region 15 "$work/black.png" 320x240+240+180 differs
  xdotool keydown p
  wait_for_region 15 "$title" 800x360+0+0 same
  skipped=$(now_us)
  # Today's intro takes 15 s without input; skipped, the title comes within a few.
  [ $((skipped - shown)) -lt 12000000 ] || fail "the skipped intro took $(((skipped - shown) / 1000)) ms"
  # The title stays while P is held: a game would cover it at the next frame.
  deadline=$(($(now_us) + 1500000))
  while [ "$(now_us)" -lt "$deadline" ]; do
    region_is "$title" 800x360+0+0 same || fail "the P held through the intro started a game"
  done
  xdotool keyup p
  press_for_region p "$title" 800x360+0+0 differs
  # Esc ends the game, Q goes back to the title, Esc quits.
  until_exit "$pid" "$E2E_EXIT_SECONDS" "hold_key Escape q Escape"
  [ "$status" != running ] || fail "the game did not quit"
  pid=""
  [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
  ;;

best-result)
  prepare_real_folder
  export_object 10
  title=$work/object10.png
  state=$work/home/.local/state
  demo=$(cd "$(dirname "$0")/../replay" && pwd)/first_miss.demo
  (cd "$work/game" && HOME="$work/home" ./vell --timedemo "$demo" >"$work/stdout" 2>"$work/stderr") ||
    fail "vell --timedemo ended with status $?"
  # A watched demo, stopped by Esc once it shows.
  xdotool mousemove 400 300
  (cd "$work/game" && HOME="$work/home" exec ./vell --playdemo "$demo" >"$work/stdout" 2>"$work/stderr") &
  pid=$!
  until_exit "$pid" "$E2E_EXIT_SECONDS" "hold_key Escape"
  [ "$status" != running ] || fail "Esc did not stop the demo"
  pid=""
  [ -e "$state" ] && fail "a demo made $state"

  # The corner above the title's sign, where the best result goes, shows only the picture.
  mkdir -p "$state/vell"
  printf 'level many\n' >"$state/vell/best-result"
  start_game
  xdotool mousemove 400 300
  wait_until 60 space_to_title || fail "the title never came"
  region_is "$title" 400x40+0+0 same || fail "a best result was shown from a damaged file"
  [ "$(grep -c 'best result starts afresh' "$work/stderr")" -eq 1 ] ||
    fail "the damaged file was not told in one line"
  press_for_region p "$title" 800x360+0+0 differs
  until_exit "$pid" "$E2E_EXIT_SECONDS" "hold_key Escape q Escape"
  [ "$status" = 0 ] || fail "the game ended with status $status"
  pid=""
  grep -qxE 'level [1-9][0-9]*' "$state/vell/best-result" ||
    fail "the game kept no level: $(cat "$state/vell/best-result")"

  start_game
  wait_until 60 space_to_title || fail "the title never came"
  wait_for_region 10 "$title" 400x40+0+0 differs
  [ -s "$work/stderr" ] && grep -q 'best result' "$work/stderr" && fail "$(cat "$work/stderr")"

  until_exit "$pid" "$E2E_EXIT_SECONDS" "hold_key Escape"
  pid=""

  # Another program holds the state folder's lock while a game ends: the game-over screen comes,
  # its keys work (Q back to the title), and the result is written once the lock is let go.
  printf 'level 0\nsaved 0\n' >"$state/vell/best-result"
  start_game
  xdotool mousemove 400 300
  wait_until 60 space_to_title || fail "the title never came"
  press_for_region p "$title" 800x360+0+0 differs
  # This script holds the lock through a descriptor of its own (the game was started before).
  exec {lock}<"$state/vell"
  flock "$lock"
  press_for_region Escape "$title" 800x360+0+0 differs  # game over, under the lock
  press_for_region q "$title" 800x320+0+40 same
  grep -qx 'level 0' "$state/vell/best-result" || fail "the best result was written under the lock"
  exec {lock}<&-
  wait_until 10 grep -qxE 'level [1-9][0-9]*' "$state/vell/best-result" ||
    fail "the result was not written once the lock was free: $(cat "$state/vell/best-result")"
  until_exit "$pid" "$E2E_EXIT_SECONDS" "hold_key Escape"
  [ "$status" = 0 ] || fail "the game ended with status $status"
  grep -q 'best result' "$work/stderr" && fail "$(cat "$work/stderr")"
  pid=""
  ;;

no-display)
  prepare_folder
  (cd "$work/game" && env -u DISPLAY HOME="$work/home" ./vell >"$work/stdout" 2>"$work/stderr")
  status=$?
  [ "$status" -eq 255 ] || fail "exit status $status, expected 255"
  [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "stderr is not one line: $(cat "$work/stderr")"
  grep -q 'display' "$work/stderr" || fail "stderr does not speak of the display: $(cat "$work/stderr")"
  [ -e "$work/game/log.txt" ] && fail "log.txt of the earlier run is still there"
  ;;

missing-data)
  [ -n "${DISPLAY:-}" ] || fail "no DISPLAY"
  prepare_folder
  start_game
  # The datafile is checked before the intro screens: the library's message box comes at once.
  wait_until 60 message_box || fail "no message box appeared"
  printf 'Not dat file.\r\n' | cmp -s - "$work/game/log.txt" ||
    fail "log.txt is not exactly \"Not dat file.\" CR LF: $(od -c "$work/game/log.txt" 2>&1 | head -3)"
  # Its OK button lies at the bottom left of the box.
  read -r left top height < <(xwininfo -id "$window" |
    awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} /Height:/ {h = $2}
      END {print x, y, h}')
  until_exit "$pid" "$E2E_EXIT_SECONDS" "click $((left + 16)) $((top + height - 16))"
  [ "$status" != running ] || fail "the game did not end once its message was clicked away"
  pid=""
  [ "$status" -ne 0 ] || fail "exit status 0 after the datafile failed to load"
  ;;

*) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"
