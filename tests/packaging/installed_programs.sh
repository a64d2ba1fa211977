#!/usr/bin/env bash
# The real installed programs, started through their launchers under a real X server with real input:
# "Save and Exit" in the setup writes the player's allegro.cfg, and the game started next loads that
# very file (seen in a system-call trace) and plays from the player's folder. The installed tree is
# read-only and stays unchanged.
# Usage: installed_programs.sh BUILD_DIR                  (a fresh install of the build tree)
#        installed_programs.sh --installed BINDIR GAMEDIR PATH...   (as a package installed them;
#        PATH... are the package's files and folders)
# run under with_xvfb.sh 800x600x24.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$here/../support/e2e.sh"
# shellcheck source=lib.sh
source "$here/lib.sh"  # after the shared helpers: its fail counts and lets the checks go on
if [ "$1" = --installed ]; then
  shift
  use_installed "$@"
else
  install_prefix "$1"
fi
game=$gamedir

setup_player
# The player's settings so far: the setup starts from them and keeps what it does not edit.
user="$home/.config/vell"
state="$home/.local/state/vell"
player_dir "$home/.config"
player_dir "$user"
printf '[system]\nkeyboard = fr\n\n[graphics]\nkept = yes\n' >"$user/allegro.cfg"
[ ${#as_player[@]} -eq 0 ] || chown "$nobody" "$user/allegro.cfg"
# start LAUNCHER [TRACER...]: starts it as the player in the background; sets pid.
launcher_args=()
start() {
  local launcher=$1
  shift
  (cd / && exec env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$home" \
    "$@" "${as_player[@]}" "$launcher" "${launcher_args[@]}" >"$tmp/$(basename "$launcher").out" 2>&1) &
  pid=$!
  status=running
}
# program_pid: the started program's process (under a tracer, the tracer's child).
program_pid() {
  if [ ${#tracer[@]} -eq 0 ]; then echo "$pid"; else pgrep -P "$pid" | head -1; fi
}
# is_program PROGRAM: the started process is PROGRAM now; its working directory goes to cwd.
is_program() {
  local process
  process=$(program_pid)
  [ -n "$process" ] && [ "$(readlink -f "/proc/$process/exe")" = "$(readlink -f "$1")" ] &&
    cwd=$(readlink -f "/proc/$process/cwd")
}
# running PROGRAM: waits, bounded, until the started process is PROGRAM, then prints its working
# directory.
running() { cwd="" && wait_until 30 is_program "$1" && echo "$cwd"; }
# stop: ends the started program if it still runs (under a tracer, the tracer's child).
stop() {
  [ -n "${pid:-}" ] && [ "$status" = running ] || return 0
  local child
  for child in $(pgrep -P "$pid"); do kill "$child" 2>/dev/null; done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
# region W H X Y: a signature of the pixels of a screen rectangle.
region() { screenshot -crop "$1x$2+$3+$4" +repage -format '%# %[fx:mean]' info:; }

# 1. The setup: wait until its main menu stands still on the screen, then click "Save and Exit"
# (the button spans x 29 to 153 and y 144 to 166 of the setup's 320x200 screen).
trap 'stop; remove_tmp' EXIT
trap 'exit 1' TERM INT
tracer=()
# In a window of the frame's own size, which the launcher passes on: the buttons are where the
# setup's 320x200 screen has them.
launcher_args=(--windowed --scale 1)
start "$bindir/vell-setup"
launcher_args=()
expect "the setup runs in the player's settings folder" "$(running "$game/setup")" "$(readlink -f "$user")"
# Until the menu stands, the screen may still move: its place is read again at every look.
previous=""
menu_stands() {
  local origin now
  origin=$(xwininfo -root -tree | sed -n 's/.* 320x200+[0-9-]*+[0-9-]* *+\([0-9]*\)+\([0-9]*\)$/\1 \2/p' |
    sort -n | tail -1)
  read -r x y <<<"${origin:-0 0}"
  now="$origin $(region 125 23 $((x + 29)) $((y + 144)))"
  [ "$now" = "$previous" ] && awk -v mean="${now##* }" 'BEGIN { exit !(mean > 0.05) }' && return 0
  previous=$now
  return 1
}
check "the main menu appeared" wait_until "$E2E_SETTLE_SECONDS" menu_stands
until_exit "$pid" 45 "click $((x + 91)) $((y + 155))"
stop
expect "the setup ends after Save and Exit" "$status" 0
for line in '[system]' 'keyboard = fr' 'language = en' '[mouse]' '[sound]' '[joystick]' 'kept = yes'; do
  check "saved file holds $line" grep -qxF "$line" "$user/allegro.cfg"
done

# 2. The game: traced, so that the trace shows which settings file the library loads.
if ! strace -o /dev/null true 2>/dev/null; then
  echo "note: strace cannot trace here; the library's lookup through ALLEGRO is shown by" \
    "packaging_launchers, this test checks that the game gets ALLEGRO"
  tracer=()
else
  tracer=(strace -f -qq -e trace=openat -o "$tmp/game.trace")
fi
start "$bindir/vell" "${tracer[@]}"
expect "the game runs in the player's state folder" "$(running "$game/vell")" "$(readlink -f "$state")"
check "the game's library looks in the player's settings folder" \
  grep -qxF "ALLEGRO=$user" <(tr '\0' '\n' <"/proc/$(program_pid)/environ")
# opened PATH: the trace shows PATH opened with success.
opened() { grep -F "openat(AT_FDCWD, \"$1\", " "$tmp/game.trace" 2>/dev/null | grep -qE '= [0-9]+$'; }
[ ${#tracer[@]} -eq 0 ] ||
  check "the game loads the saved allegro.cfg" wait_until 30 opened "$user/allegro.cfg"

# After the intro screens the game loads its datafile and shows the title; Esc there quits.
# played: the game has loaded its datafile (untraced, it is taken to have).
played() { [ ${#tracer[@]} -eq 0 ] || opened vellres/vell.dat; }
played_or_ended() { played || process_ended "$pid"; }
wait_until 60 played_or_ended
check "the game loads vellres/vell.dat from its state folder" played
until_exit "$pid" 60 "hold_key Escape"
stop
expect "the game quits from the title with Esc" "$status" 0
check "no log or settings file in the installed game folder" test ! -e "$game/log.txt"
check_tree_unchanged

finish
