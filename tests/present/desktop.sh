#!/usr/bin/env bash
# Both programs on one desktop, full screen and in a window, every case in one session of it: run
# by a desktop wrapper (with_weston.sh, with_kwin.sh, with_mutter.sh, with_sway.sh, with_openbox.sh)
# at 1920x1080, or by with_xvfb.sh alone (no window manager): desktop.sh DIST_DIR SEND_CLOSE
# [CASE...]
# Input goes through the desktop's seat (INPUT_DISPLAY), and what the desktop shows is read there
# too, so a panel drawn over the picture is seen. The cases (all by default):
#   game_full     vell full screen: a key skips each intro screen, the title fills the screen's
#                 height centred with black beside it and nothing over it; P starts a game, P
#                 pauses it and P goes on, Esc ends it, Q brings the title back; Alt+Enter makes
#                 a window, F11 the full screen again, both remembered; Esc on the title quits
#   game_window   the same in a window, whose picture fills it; on sway also after the window
#                 is tiled or floated the other way round
#   setup_full    the setup full screen: its picture centred with nothing over it; Tab moves the
#                 focus; Alt+Enter and F11 switch both ways; Esc leaves it
#   setup_window  the same in a window
#   chord         Alt and Return pressed in the same instant (xdotool's one request, 0 ms apart by
#                 the server's clock), 20 times: 20 switches
#   close         Alt+F4 ends the game on its first intro screen, full screen, and the setup in
#                 a window
#   focus         a demo on the full screen stands still while another window has the focus,
#                 and a close request (SEND_CLOSE) ends it
# After every case the desktop (DESKTOP_PID, when a wrapper runs one) must still be running.
set -u
dist=$(cd "$1" && pwd)
send_close=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$here/../support/e2e.sh"
scratch_folder vell-desktop
: "${INPUT_DISPLAY:=$DISPLAY}"
E2E_SETTLE_SECONDS=30

read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
# A window manager that makes windows full screen: its state is then checked too.
managed=""
xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN && managed=yes

# Input through the seat; a key held 100 ms, as the library's polling needs.
seat() { DISPLAY=$INPUT_DISPLAY xdotool "$@"; }
seat_key() { seat keydown "$1" sleep 0.1 keyup "$1"; }
alt_key() { seat keydown alt sleep 0.05 keydown "$1" sleep 0.1 keyup "$1" sleep 0.05 keyup alt; }
chord() { seat keydown --delay 0 alt Return sleep 0.1 keyup --delay 0 Return alt; }

# What the desktop shows (the seat's screen), or with view set, that window's own picture.
view=""
screenshot() {
  if [ -n "$view" ]; then
    xwd -id "$view" -silent | convert xwd:- "$@"
  else
    DISPLAY=$INPUT_DISPLAY xwd -root -silent | convert xwd:- "$@"
  fi
}

start() {
  local run=$work/$1
  mkdir -p "$run"
  cp "$dist/vell" "$dist/setup" "$run/"
  cp -r "$dist/vellres" "$run/"
  printf '[sound]\ndigi_card = 0\nmidi_card = 0\n' >"$run/allegro.cfg"
  export XDG_CONFIG_HOME=$run/config
  (cd "$run" && HOME="$run" exec "./$2" "${@:3}" >"$run/stdout" 2>"$run/stderr") &
  pid=$!
  run_folder=$run
}
on_fail() {
  [ -n "${run_folder:-}" ] && [ -s "$run_folder/stderr" ] && tail -20 "$run_folder/stderr" >&2
  [ -n "${window:-}" ] && xprop -id "$window" _NET_WM_STATE WM_NORMAL_HINTS >&2 2>/dev/null &&
    xwininfo -id "$window" | grep -E 'Absolute|Width|Height' >&2
  echo "the focus: $(xdotool getwindowfocus 2>&1)" >&2
}

# The program's shown top-level window (by its title: the class of the program's that has it),
# and its size and place: W H X Y.
shown_window() {
  local id class=vell
  [ "$1" = "Vell Setup" ] && class=vell-setup
  for id in $(xwininfo -root -tree | grep "(\"$class\" \"$class\")" | awk '{print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && { echo "$id"; return 0; }
  done
  return 1
}
has_window() { window=$(shown_window "$1") && [ -n "$window" ]; }
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print w, h, x, y}'
}
state_full() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; }
# full_screen TITLE / in_window TITLE: the program's shown window covers the whole screen (and,
# under a window manager, is in its full-screen state) / is smaller and not in that state.
full_screen() {
  has_window "$1" || return 1
  [ "$(geometry "$window")" = "$screen_w $screen_h 0 0" ] || return 1
  [ -z "$managed" ] || state_full "$window"
}
in_window() {
  has_window "$1" || return 1
  read -r ww wh _ _ < <(geometry "$window")
  [ "$ww" -lt "$screen_w" ] || [ "$wh" -lt "$screen_h" ] || return 1
  ! state_full "$window"
}
remembered() { grep -qx "screen = $2" "$XDG_CONFIG_HOME/vell/$1" 2>/dev/null; }

# picture_placed X Y W H DEPTH: in the view, the picture fills the rectangle (its lit pixels
# reach each of its four edges: the band of DEPTH pixels inside each has a lit line) and
# everything outside it is black.
picture_placed() {
  screenshot -colorspace gray -depth 8 gray:"$work/gray" || return 1
  local vw vh
  read -r vw vh < <(screenshot -format '%w %h' info:)
  python3 - "$work/gray" "$vw" "$vh" "$@" <<'EOF'
import sys
path, vw, vh, x, y, w, h, depth = sys.argv[1], *map(int, sys.argv[2:])
d = open(path, "rb").read()
px = lambda c, r: d[r * vw + c]
# Outside: every second pixel of every second row black (a panel or a bar would be lit).
for r in range(0, vh, 2):
    for c in range(0, vw, 2):
        if not (x <= c < x + w and y <= r < y + h) and px(c, r):
            sys.exit(1)
# Inside: each edge band has a lit line.
def lit(lines, across, at):
    return any(at(i, j) for i in lines for j in across)
cols, rows = range(x, x + w, 4), range(y, y + h, 4)
bands = [lit(range(x, x + depth), rows, lambda i, j: px(i, j)),
         lit(range(x + w - depth, x + w), rows, lambda i, j: px(i, j)),
         lit(range(y, y + depth), cols, lambda i, j: px(j, i)),
         lit(range(y + h - depth, y + h), cols, lambda i, j: px(j, i))]
sys.exit(0 if all(bands) else 1)
EOF
}

# fit_place FW FH AW AH: the picture's place for a frame of FW x FH in an area of AW x AH: the
# largest that fits, centred.
fit_place() {
  local fw=$1 fh=$2 aw=$3 ah=$4 w h
  if [ $((aw * fh)) -ge $((ah * fw)) ]; then
    h=$ah w=$((ah * fw / fh))
  else
    w=$aw h=$((aw * fh / fw))
  fi
  echo $(((aw - w) / 2)) $(((ah - h) / 2)) "$w" "$h"
}

# check_place TITLE FRAME_W FRAME_H MODE EDGE: the picture where it belongs for MODE (full or
# window); EDGE is the share of the picture (1/EDGE) its bands are read over.
check_place() {
  if [ "$4" = full ]; then
    view=""
    # shellcheck disable=SC2046 # the place's four numbers
    wait_until 30 picture_placed $(fit_place "$2" "$3" "$screen_w" "$screen_h") $((screen_h / $5)) ||
      fail "$1: the picture does not fill the screen's middle, or something is drawn beside it"
  else
    view=$window
    wait_until 30 picture_fills_view "$2" "$3" "$5" || fail "$1: the picture does not fill its window"
  fi
}

# picture_fills_view FRAME_W FRAME_H EDGE: the picture fills the view's window as much as the
# frame's shape lets, centred, in the part of the window on the screen (a desktop may place a
# window partly beyond an edge: weston, which tells no work area, puts a 1600x1000 window at a
# height below its panel, and the view is then its part above the screen's bottom). The sizes
# are read at each look: a tiling desktop (sway) may give the window its tile some time after it
# is shown.
picture_fills_view() {
  local vw="" vh="" ww wh x y w h
  read -r vw vh < <(screenshot -format '%w %h\n' info:)
  [ -n "$vh" ] || return 1
  read -r ww wh _ _ < <(geometry "$window")
  read -r x y w h < <(fit_place "$1" "$2" "$ww" "$wh")
  [ $((x + w)) -le "$vw" ] || w=$((vw - x))
  [ $((y + h)) -le "$vh" ] || h=$((vh - y))
  picture_placed "$x" "$y" "$w" "$h" $((h / $3))
}

# switch_both TITLE FILE MODE: Alt+Enter, then F11, each switches to the other and is remembered.
switch_both() {
  local other=in_window back=full_screen
  [ "$3" = window ] && other=full_screen back=in_window
  alt_key Return
  wait_until 30 "$other" "$1" || fail "$1: Alt+Enter did not switch ($3)"
  wait_until 30 remembered "$2" "$([ "$other" = in_window ] && echo window || echo 'full screen')" ||
    fail "$1: the switch by Alt+Enter was not remembered"
  pointer_to_middle
  seat_key F11
  wait_until 30 "$back" "$1" || fail "$1: F11 did not switch back ($3)"
  wait_until 30 remembered "$2" "$([ "$back" = in_window ] && echo window || echo 'full screen')" ||
    fail "$1: the switch by F11 was not remembered"
}

# The pointer on the middle of the program's window, moved there (a desktop shows its own pointer
# where it was; without a window manager the keys go to the window under it).
pointer_to_middle() {
  local w h x y
  read -r w h x y < <(geometry "$window")
  seat mousemove $((x + w / 2)) $((y + h / 2 + 1)) mousemove $((x + w / 2)) $((y + h / 2))
}

# The view's picture changes within SECONDS / stays the same for SECONDS (play runs / stands).
differs_from() { screen_differs "$1"; }
keeps_changing() { wait_until "$1" differs_from "$(screen_hash)"; }
stands_still() { ! keeps_changing "$1"; }

# The keyboard focus is on the program's window. Without a window manager the keys go to the
# window under the pointer, which is the program's.
has_focus() {
  [ -z "$managed" ] && return 0
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$((window))" ]
}

desktop_running() { [ -z "${DESKTOP_PID:-}" ] || kill -0 "$DESKTOP_PID" 2>/dev/null; }

game_case() {
  local mode=$1 shown=full_screen
  [ "$mode" = window ] && shown=in_window
  start "game_$mode" vell "--$([ "$mode" = window ] && echo windowed || echo full-screen)"
  wait_until 30 "$shown" Vell || fail "game: no $mode"
  pointer_to_middle
  [ "$mode" = window ] && view=$window || view=""
  E2E_REGION=""
  # The three intro screens, each ended by a key as soon as it stands: logo, compiler credits,
  # library credits (its animation is ended by the key too).
  local screen
  wait_settled "$(black_hash "$(screenshot -format '%wx%h' info:)")" || fail "game: no logo"
  for screen in "compiler credits" "library credits" title; do
    changes_screen "$settled" "seat_key space" || fail "game: a key did not bring the $screen"
  done
  check_place "game title" 800 600 "$mode" 90
  # A tiling desktop tiles or floats a new window as it sees it at its mapping: the window made
  # the other way round changes its size, and the picture fills it again.
  if [ "$mode" = window ] && [ -n "${SWAYSOCK:-}" ]; then
    local before
    before=$(geometry "$window")
    swaymsg -q '[class="vell"] floating toggle' || fail "game: sway did not take the window"
    resized() { [ "$(geometry "$window")" != "$before" ]; }
    wait_until 30 resized || fail "game: sway did not resize the window"
    check_place "game title, tiled or floated" 800 600 window 90
    pointer_to_middle
  fi
  # P starts play, which moves on its own; P stops it and P lets it go on.
  repeat_until 30 "seat_key p" keeps_changing 2 || fail "game: P did not start a game"
  seat_key p
  wait_until 30 stands_still 2 || fail "game: P did not pause the game"
  repeat_until 30 "seat_key p" keeps_changing 2 || fail "game: P did not let the game go on"
  seat_key Escape
  wait_settled none || fail "game: Esc did not end the game"
  changes_screen "$settled" "seat_key q" || fail "game: Q did not leave the game-over screen"
  switch_both Vell display.cfg "$mode"
  pointer_to_middle
  until_exit "$pid" 30 "seat_key Escape"
  [ "$status" = 0 ] || fail "game: Esc on the title did not quit it (status $status)"
  pid=""
}

setup_case() {
  local mode=$1 shown=full_screen
  [ "$mode" = window ] && shown=in_window
  start "setup_$mode" setup "--$([ "$mode" = window ] && echo windowed || echo full-screen)"
  wait_until 30 "$shown" "Vell Setup" || fail "setup: no $mode"
  pointer_to_middle
  # Its banner is black at its ends, its help line black while the pointer is on no button: the
  # bands are a fifth of the picture, deep enough to reach the landscape above the help line.
  check_place setup 320 200 "$mode" 5
  # The pages above the help line, which scrolls on its own.
  [ "$mode" = window ] && view=$window || view=""
  local vw vh
  read -r vw vh < <(screenshot -format '%w %h' info:)
  E2E_REGION=${vw}x$((vh * 168 / 200))+0+0
  wait_settled none || fail "setup: the main menu did not settle"
  changes_screen "$settled" "seat_key Tab" || fail "setup: Tab did not move the focus"
  E2E_REGION=""
  switch_both "Vell Setup" setup-display.cfg "$mode"
  pointer_to_middle
  until_exit "$pid" 30 "seat_key Escape"
  [ "$status" = 0 ] || fail "setup: Esc did not leave it (status $status)"
  pid=""
}

# On the game's title, where nothing else polls the keys as often as the setup's dialogs do.
chord_case() {
  local i
  start chord vell --windowed
  wait_until 30 in_window Vell || fail "chord: no window"
  pointer_to_middle
  # Keys count once the game shows its logo: the window is there before the keyboard is.
  view=$window
  wait_settled "$(black_hash "$(screenshot -format '%wx%h' info:)")" || fail "chord: no logo"
  for i in $(seq 1 20); do
    wait_until 30 has_focus || fail "chord: the game's window did not get the focus back after press $((i - 1))"
    chord
    if [ $((i % 2)) = 1 ]; then
      wait_until 30 full_screen Vell || fail "chord: press $i did not make the full screen"
    else
      wait_until 30 in_window Vell || fail "chord: press $i did not make a window"
    fi
    pointer_to_middle
  done
  kill "$pid"
  wait "$pid"
  pid=""
}

close_case() {
  start close_game vell --full-screen
  wait_until 30 full_screen Vell || fail "close: no full screen"
  pointer_to_middle
  view=""
  wait_settled "$(black_hash "${screen_w}x$screen_h")" || fail "close: no logo"
  until_exit "$pid" 30 "alt_key F4"
  [ "$status" = 0 ] || fail "close: Alt+F4 did not end the game on its logo (status $status)"
  start close_setup setup --windowed
  wait_until 30 in_window "Vell Setup" || fail "close: no setup window"
  pointer_to_middle
  until_exit "$pid" 30 "alt_key F4"
  [ "$status" = 0 ] || fail "close: Alt+F4 did not end the setup (status $status)"
  pid=""
}

# A demo plays on the full screen while the game has the focus; another program's window is
# mapped and given the focus, and play stands still; a close request ends the waiting game.
other=""
trap '[ -n "$other" ] && kill "$other" 2>/dev/null; remove_scratch_folder' EXIT
other_window() { xwininfo -root -tree | grep '("xlogo' | awk '{print $1}' | head -1; }
other_window_shown() { [ -n "$(other_window)" ]; }
activate_other() {
  other_focused && return 0
  if [ -n "${SWAYSOCK:-}" ]; then
    swaymsg "[pid=$other] focus" >/dev/null
  else
    xdotool windowactivate "$(other_window)" 2>/dev/null
  fi
}
other_focused() {
  local id
  id=$(other_window) && [ -n "$id" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$((id))" ]
}
focus_case() {
  start focus vell --full-screen --playdemo "$here/../replay/perfect.demo"
  wait_until 30 full_screen Vell || fail "focus: no full screen"
  local game=$window
  wait_until 30 has_focus || fail "focus: the game did not get the focus"
  view=$game
  E2E_REGION=""
  wait_until 30 keeps_changing 1 || fail "focus: play did not move"
  xlogo -geometry 200x200+40+40 2>/dev/null &
  other=$!
  wait_until 30 other_window_shown || fail "focus: the other window did not appear"
  # A desktop that keeps the focus on a full-screen window is asked to activate the other, as a
  # pager or Alt+Tab does; sway takes no such request from a program, only its own command.
  repeat_until 30 activate_other other_focused || fail "focus: the desktop did not focus the other window"
  wait_until 30 stands_still 3 || fail "focus: play went on without the focus"
  kill -0 "$pid" 2>/dev/null || fail "focus: the game ended instead of waiting"
  "$send_close" "$game" || fail "focus: send_close failed"
  wait_exit "$pid"
  [ "$status" = 0 ] || fail "focus: a close request did not end the waiting game (status $status)"
  pid=""
  kill "$other"
  other=""
}

cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(game_full game_window setup_full setup_window chord close focus)
for c in "${cases[@]}"; do
  case $c in
  game_full) game_case full ;;
  game_window) game_case window ;;
  setup_full) setup_case full ;;
  setup_window) setup_case window ;;
  chord) chord_case ;;
  close) close_case ;;
  focus) focus_case ;;
  *) fail "unknown case $c" ;;
  esac
  desktop_running || fail "$c: the desktop is gone"
  echo "PASS: $c"
done
