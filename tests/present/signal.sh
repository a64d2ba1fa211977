#!/usr/bin/env bash
# SIGTERM while the present shows frames (run by with_xvfb.sh at 1920x1080x24): the setup during
# its menu's fade in and on its running menu, scaled in a window, and the game on its title and in
# play, in a window of its frame's size (where the pictures of its datafile tell its screens). Each
# program must end within 5 s with the status of a process ended by the signal (143). Several
# rounds of each, since an exit that waits on a lock hangs only when the signal stops a thread
# inside it. Usage: signal.sh DIST_DIR
set -u
dist=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$here/../support/e2e.sh"
# shellcheck source-path=SCRIPTDIR source=../desktop/programs.sh
source "$here/../desktop/programs.sh"
scratch_folder present-signal
on_fail() { [ -s "$work/run/stderr" ] && { echo "--- stderr:" >&2; tail -20 "$work/run/stderr" >&2; }; }
rounds=${SIGNAL_ROUNDS:-5}

# term_and_expect WHAT: SIGTERM, then the program must be gone within 5 s.
term_and_expect() {
  kill -TERM "$pid" 2>/dev/null || fail "$1: the program had ended before the signal"
  wait_exit "$pid" 5
  [ "$status" != running ] || fail "$1: still running 5 s after SIGTERM"
  pid=""
  # The signal ends the program by its own way out, with the status of a process the signal
  # ended: anything else (an abort of the library's handler, 134; a crash) is a fault.
  [ "$status" = 143 ] || fail "$1: exit status $status, expected 143"
  echo "ok: $1 ended on SIGTERM (status $status)"
}

# The setup's window (2x: 640x400 at the top left) shows the menu's pixels once the fade is over.
pixel() { screenshot -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info: 2>/dev/null; }
menu_up() { [ "$(pixel 59 65)" = "195 195 195" ] && [ "$(pixel 577 331)" = "195 195 195" ]; }
fading() { [ "$(screenshot -crop 640x400+0+0 -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)" != 0 ]; }

for round in $(seq "$rounds"); do
  start setup --windowed --scale 2
  wait_until "$E2E_SETTLE_SECONDS" find_window "Vell Setup" || fail "no window titled Vell Setup"
  wait_until "$E2E_SETTLE_SECONDS" fading || fail "round $round: the menu never began to fade in"
  term_and_expect "setup during the fade, round $round"

  start setup --windowed --scale 2
  wait_until "$E2E_SETTLE_SECONDS" find_window "Vell Setup" || fail "no window titled Vell Setup"
  wait_until "$E2E_SETTLE_SECONDS" menu_up || fail "round $round: no main menu"
  term_and_expect "setup on the menu, round $round"
done

if [ -f "$dist/vellres/vell.dat" ]; then
  export_object 3   # the play field
  export_object 10  # the title
  for round in $(seq "$rounds"); do
    game_to title --windowed --scale 1
    term_and_expect "game on the title, round $round"
    game_to play --windowed --scale 1
    term_and_expect "game in play, round $round"
  done
else
  echo "no vellres/vell.dat: the game's rounds are left out"
fi
echo "signal: all passed"
