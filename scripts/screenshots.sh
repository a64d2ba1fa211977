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
  tail -c +$((start + 1)) "$1" | head -c $(($3 * line)) | md5sum | cut -c1-32
}

# Mean brightness of a grab, 0 to 1.
brightness() { convert xwd:"$1" -colorspace gray -resize 1x1\! -format '%[fx:mean]' info:; }

# Saves grab $1 as docs/screenshots/$2.png; with "2x" also a copy twice the size, pixels kept sharp.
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
# is $region ("" for the whole screen, else "first-row rows").
looks=3
region=""
settle_after() {
  local before=$1 seconds=$2 check=${3:-} last="" now same=0 end
  end=$((SECONDS + seconds))
  while [ $SECONDS -lt $end ]; do
    program_alive
    grab "$work/shot.xwd"
    # shellcheck disable=SC2086
    now=$(fingerprint "$work/shot.xwd" $region)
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
    # shellcheck disable=SC2086
    [ "$(fingerprint "$work/shot.xwd" $region)" != "$1" ] && return 0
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

bright_screen() { awk -v b="$(brightness "$1")" 'BEGIN { exit !(b > 0.15) }'; }

shoot_game() {
  xdotool mousemove 400 300
  grab "$work/shot.xwd"
  black=$(fingerprint "$work/shot.xwd")
  start_program vell

  settle_after "$black" 20 || fail "the logo did not show"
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

shoot_setup() {
  echo todo
}

# --- Driver: build, prepare scratch folders, run each program under its own X server -----------

case "${1:-}" in
--game | --setup)
  work=$2
  trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null' EXIT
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
mkdir -p "$out"
scratch=$(mktemp -d /tmp/vell-screenshots.XXXXXX)
trap 'status=$?; [ $status -eq 0 ] && rm -rf "$scratch"' EXIT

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

"$root/tests/support/with_xvfb.sh" 800x600x24 "$0" --game "$(prepare game)"
"$root/tests/support/with_xvfb.sh" 320x200x24 "$0" --setup "$(prepare setup)"
echo "screenshots: all pictures are in ${out#"$root"/}"
