#!/usr/bin/env bash
# shellcheck disable=SC2317,SC2034 # the checks are called through wait_until; E2E_ for e2e.sh
# Ctrl+Minus and Ctrl+Plus step a program's window through the sizes the README states, on the
# screen the script runs on (with_xvfb.sh of any size, or a desktop wrapper such as
# with_openbox.sh): window_steps.sh DIST_DIR [game|setup]...
# The sizes are worked out here from the rule as written: every quarter multiple of the picture
# (800x600 for the game, 320x200 for the setup) from the smallest window (half the picture for the
# game, the picture itself for the setup) up to the work area (_NET_WORKAREA, else the screen),
# then the largest of the picture's shape that fits, when no quarter multiple is it. From its first
# window (the largest whole multiple that fits) the program steps down to the smallest, then up to
# the largest, one size a press; each size is remembered. At either end one press more keeps the
# size and shows the note of it for a moment: the game's at the top right of its title, the
# setup's in the middle of its help line's row, one character cell of its font per letter.
set -u
dist=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$here/../support/e2e.sh"
scratch_folder vell-window-steps
export XDG_CONFIG_HOME=$work/config
on_fail() {
  [ -n "${run:-}" ] && [ -s "$run/stderr" ] && tail -20 "$run/stderr" >&2
  echo "the window: $(window_geometry 2>&1)" >&2
}

read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
area_w=$screen_w area_h=$screen_h
if area=$(xprop -root _NET_WORKAREA 2>/dev/null | grep -o '= .*' | tr -d '=,'); then
  read -r _ _ w h _ <<<"$area"  # the first desktop's
  [ -n "${h:-}" ] && [ "$w" -gt 0 ] && [ "$h" -gt 0 ] && area_w=$w area_h=$h
fi

# expected_steps FW FH MIN_W MIN_H: the sizes, smallest first, one WxH a line.
expected_steps() {
  local fw=$1 fh=$2 q w h last_w=0
  for ((q = 1; ; q++)); do
    if [ $((fw * q % 4)) != 0 ] || [ $((fh * q % 4)) != 0 ]; then continue; fi
    w=$((fw * q / 4)) h=$((fh * q / 4))
    if [ "$w" -lt "$3" ] || [ "$h" -lt "$4" ]; then continue; fi
    if [ "$w" -gt "$area_w" ] || [ "$h" -gt "$area_h" ]; then break; fi
    echo "${w}x$h"
    last_w=$w
  done
  # The largest of the frame's shape: the area's width or its height filled, the other rounded.
  if [ $((area_w * fh)) -le $((area_h * fw)) ]; then
    w=$area_w h=$(((2 * area_w * fh + fw) / (2 * fw)))
  else
    h=$area_h w=$(((2 * area_h * fw + fh) / (2 * fh)))
  fi
  [ "$w" -gt "$last_w" ] && echo "${w}x$h"
}

# The program's shown top-level window (its class), and its size and place: W H X Y.
window_id() {
  local id
  for id in $(xwininfo -root -tree | grep "(\"$class\" \"$class\")" | awk '{print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && { echo "$id"; return 0; }
  done
  return 1
}
window_geometry() {
  local id
  id=$(window_id) || return 1
  xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print w, h, x, y}'
}
window_is() {
  local w h
  read -r w h _ _ < <(window_geometry) && [ "${w}x$h" = "$1" ]
}
remembered() { grep -qx "window = $1" "$XDG_CONFIG_HOME/vell/$choice_file" 2>/dev/null; }

# The picture fills the window: E2E_PICTURE follows it, and the pointer goes to the frame's
# pixel (4, 164), on no button of the setup. Without a window manager the keys go to the window
# under the pointer: a window made smaller may no longer be under it.
follow_window() {
  local w h x y
  read -r w h x y < <(window_geometry) || fail "$name: no window"
  E2E_PICTURE=${w}x$h+$x+$y
  # shellcheck disable=SC2046 # the point's two numbers
  xdotool mousemove $(frame_point 4 164)
}

ctrl_key() { xdotool keydown ctrl keydown "$1" sleep 0.1 keyup "$1" keyup ctrl; }

# step KEY SIZE: KEY with Ctrl gives the window SIZE, which is remembered.
step() {
  ctrl_key "$1"
  wait_until 15 window_is "$2" || fail "$name: Ctrl+$1 gave no $2 window: $(window_geometry)"
  wait_until 15 remembered "$2" || fail "$name: the $2 window is not remembered"
  follow_window
}

# The region unchanged for 3 s, longer than a note lasts: the last step's note has gone. Its
# fingerprint in still.
stands_still() {
  local i
  for i in $(seq 1 20); do
    still=$(screen_hash "$E2E_REGION")
    wait_until 3 screen_differs "$still" || return 0
  done
  return 1
}

# note_at_end KEY SIZE: the picture in the note's region without a note; KEY with Ctrl keeps SIZE
# and shows the note there, which goes again.
note_at_end() {
  E2E_REGION=$(frame_region "${note_region[@]}")
  stands_still || fail "$name: the note's region did not settle at $2"
  local before=$still
  ctrl_key "$1"
  wait_until 15 screen_differs "$before" || fail "$name: no note after Ctrl+$1 at $2"
  if [ "$name" = setup ]; then
    wait_until 15 setup_note_right "$2" || fail "setup: the note after Ctrl+$1 at $2 is not its own"
  fi
  wait_until 15 window_is "$2" || fail "$name: Ctrl+$1 at the end changed the window: $(window_geometry)"
  wait_until 15 is_hash "$before" || fail "$name: the note after Ctrl+$1 at $2 did not go"
  E2E_REGION=""
}
is_hash() { [ "$(screen_hash "$E2E_REGION")" = "$1" ]; }

# The setup's note "Window WxH" centred in the help line's row: its lit columns span one 8-pixel
# cell per character (less the blank columns at the sides of the first and last glyph).
setup_note_right() {
  local text="Window $1" lit_from lit_to
  read -r lit_from lit_to < <(screenshot -crop "$E2E_REGION" +repage -sample "320x8!" \
    -colorspace gray -threshold 20% -depth 8 gray:- | python3 -c '
import sys
d = sys.stdin.buffer.read()
cols = [c for c in range(320) if any(d[r * 320 + c] for r in range(8))]
print(cols[0], cols[-1]) if cols else print(-1, -1)')
  local cells=$((8 * ${#text})) start=$(((320 - 8 * ${#text}) / 2))
  [ "$lit_from" -ge "$start" ] && [ "$lit_from" -le $((start + 3)) ] &&
    [ "$lit_to" -le $((start + cells - 1)) ] && [ "$lit_to" -ge $((start + cells - 4)) ]
}

run_program() {
  name=$1
  run=$work/$name
  mkdir -p "$run"
  local fw fh min_w min_h program
  if [ "$name" = game ]; then
    program=vell class=vell choice_file=display.cfg fw=800 fh=600 min_w=400 min_h=300
    note_region=(260 40 540 80)  # the title's top right corner: the note's place
    cp -r "$dist/vellres" "$run/"
  else
    program=setup class=vell-setup choice_file=setup-display.cfg fw=320 fh=200 min_w=320 min_h=200
    note_region=(320 8 0 184)  # the help line's row
  fi
  E2E_FRAME=${fw}x$fh
  cp "$dist/$program" "$run/"
  printf '[sound]\ndigi_card = 0\nmidi_card = 0\n' >"$run/allegro.cfg"
  mapfile -t sizes < <(expected_steps $fw $fh $min_w $min_h)
  [ ${#sizes[@]} -ge 2 ] || fail "$name: fewer than two sizes fit ${area_w}x$area_h"
  # The first window: the largest whole multiple that fits.
  local n=$((area_w / fw < area_h / fh ? area_w / fw : area_h / fh)) i first=-1
  [ "$n" -ge 1 ] || n=1
  for i in "${!sizes[@]}"; do [ "${sizes[$i]}" = "$((n * fw))x$((n * fh))" ] && first=$i; done
  [ "$first" -ge 0 ] || fail "$name: the first window $((n * fw))x$((n * fh)) is not one of the steps"
  (cd "$run" && HOME="$run" exec "./$program" --windowed >"$run/stdout" 2>"$run/stderr") &
  pid=$!
  wait_until 30 window_is "${sizes[$first]}" || fail "$name: no ${sizes[$first]} window: $(window_geometry)"
  follow_window
  if [ "$name" = game ]; then
    # The three intro screens, each ended by a key once it stands, bring the title.
    wait_settled "$(black_hash "$(screenshot -format '%wx%h' info:)")" || fail "game: no logo"
    local screen
    for screen in "compiler credits" "library credits" title; do
      changes_screen "$settled" "hold_key space" || fail "game: a key did not bring the $screen"
    done
  fi
  for ((i = first - 1; i >= 0; i--)); do step minus "${sizes[$i]}"; done
  note_at_end minus "${sizes[0]}"
  for ((i = 1; i < ${#sizes[@]}; i++)); do step equal "${sizes[$i]}"; done
  note_at_end equal "${sizes[-1]}"
  kill "$pid"
  wait "$pid" 2>/dev/null
  pid=""
  echo "PASS: $name steps through ${sizes[*]} on ${area_w}x$area_h"
}

programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(game setup)
for p in "${programs[@]}"; do run_program "$p"; done
