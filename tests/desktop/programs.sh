# Helpers of the desktop end-to-end scripts (sourced after ../support/e2e.sh): either program run
# from a fresh copy of its folder in $work/run, its window found by title, and the game brought to
# a screen by real input, each screen told by pictures of the game's own datafile.
# Uses work, dist and pid of the sourcing script.
# shellcheck shell=bash disable=SC2034,SC2154 # shares variables with the sourcing script

# start PROGRAM ARGS...: the program in a fresh copy of its folder, sound into a file; a file
# $work/extra.cfg is added to its allegro.cfg.
start() {
  local program=$1
  shift
  rm -rf "$work/run"
  mkdir -p "$work/run/home"
  cp "$dist/$program" "$dist/keyboard.dat" "$dist/language.dat" "$work/run/"
  [ "$program" = vell ] && cp -r "$dist/vellres" "$work/run/"
  alsa_file_sink "$work/run/home" "$work/run/sound.raw"
  printf '# kept as it is\n[sound]\ndigi_card = 0\n\n[probe]\nvalue = 1\n' >"$work/run/allegro.cfg"
  [ -f "$work/extra.cfg" ] && cat "$work/extra.cfg" >>"$work/run/allegro.cfg"
  cp "$work/run/allegro.cfg" "$work/before.cfg"
  (cd "$work/run" && HOME="$work/run/home" exec ./"$program" "$@" >"$work/run/stdout" 2>"$work/run/stderr") &
  pid=$!
}

# The library's managed window, named by the program's title (it exists, mapped or not, in full
# screen too).
find_window() {
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
  window=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
  [ -n "$window" ]
}

# A picture of the game's datafile (by its index) exported to $work/objectN.png.
export_object() {
  local name
  name=$(dat -l "$dist/vellres/vell.dat" 2>/dev/null | grep '^- ' | sed -n "$(($1 + 1))p" | awk '{print $4}')
  [ -n "$name" ] || fail "object $1 of vell.dat has no name"
  mkdir -p "$work/export"
  dat "$dist/vellres/vell.dat" -e "$name" -o "$work/export/" >/dev/null || fail "cannot export $name"
  convert "$work/export/$name."* png:"$work/object$1.png"
}

# region_is REFERENCE REGION same|differs: at most 1% of REGION's pixels differ from REFERENCE, or more.
region_is() {
  local size diff
  kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for its screen"
  size=$(($(cut -dx -f1 <<<"$2") * $(cut -dx -f2 <<<"$2" | cut -d+ -f1)))
  screenshot png:"$work/shot.png"
  convert "$work/shot.png" -crop "$2" +repage "$work/a.png"
  convert "$1" -crop "$2" +repage "$work/b.png"
  diff=$(compare -metric AE -fuzz 6% "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1)
  if [ "$3" = same ]; then [ "$diff" -le $((size / 100)) ]; else [ "$diff" -gt $((size / 100)) ]; fi
}
wait_region() { wait_until "$1" region_is "$2" "$3" "$4" || fail "region $3 never became $4 to $2"; }
press_region() {
  repeat_until "$E2E_SETTLE_SECONDS" "hold_key $1" region_is "$2" "$3" "$4" ||
    fail "region $3 never became $4 to $2 after $1"
}
not_black() { [ "$(screenshot -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)" != 0 ]; }

# The part of the screen that shows the title's picture alone: the lines below it name the controls.
TITLE_REGION=800x360+0+0

# game_to STATE [ARGS]: starts the game and brings it to intro, title, play or over; play_started is
# the time before play was asked for.
game_to() {
  local state=$1
  shift
  start vell "$@"
  wait_until "$E2E_SETTLE_SECONDS" find_window Vell || fail "no window titled Vell"
  xdotool mousemove 400 300
  if [ "$state" = intro ]; then
    wait_until "$E2E_SETTLE_SECONDS" not_black || fail "the intro never showed"
    return
  fi
  wait_region 90 "$work/object10.png" "$TITLE_REGION" same
  [ "$state" = title ] && return
  play_started=$(now_us)  # before the P that starts play: no step of it comes earlier
  press_region p "$work/object10.png" "$TITLE_REGION" differs
  wait_region "$E2E_SETTLE_SECONDS" "$work/object3.png" 800x45+0+50 same
  [ "$state" = play ] && return
  press_region Escape "$work/object3.png" 160x28+300+100 differs
}


# catcher_follows: in play, the catcher goes to the lane under the mouse, for three lanes (the
# mouse at x 100, 400, 700 puts the catcher's left edge at 170, 360, 540).
catcher_follows() {
  [ -f "$work/object12.png" ] || export_object 12
  convert "$work/object12.png" -fuzz 3% -transparent '#ff00ff' png:"$work/catcher.png"
  local lane mouse left
  for lane in "100 170" "400 360" "700 540"; do
    read -r mouse left <<<"$lane"
    xdotool mousemove "$mouse" 300
    convert "$work/object3.png" "$work/catcher.png" -geometry "+$left+565" -composite \
      png:"$work/with_catcher.png"
    wait_region "$E2E_SETTLE_SECONDS" "$work/with_catcher.png" "99x34+$left+565" same
  done
}

# stands_still SECONDS REGION: the region of the screen does not change for SECONDS, looked at
# every 0.2 s; prints its fingerprint.
stands_still() {
  local first now end=$(($(now_us) + $1 * 1000000))
  first=$(screen_hash "$2")
  while [ "$(now_us)" -lt "$end" ]; do
    sleep 0.2
    now=$(screen_hash "$2")
    [ "$now" = "$first" ] || return 1
  done
  echo "$first"
}
