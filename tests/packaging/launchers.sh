#!/usr/bin/env bash
# The installed launchers, with a probe in place of each program, under a real X server: the settings
# file that the setup saves is the one that the library loads for the game, in every folder layout,
# with the installed tree read-only and nothing written into it.
# Usage: launchers.sh BUILD_DIR PROBE (run under with_xvfb.sh)
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"
build=$1
probe=$2

install_prefix "$build"
game="$prefix/lib/vell"
data="$prefix/share/vell"
cp "$probe" "$game/vell"
cp "$probe" "$game/setup"

setup_player

# run [VAR=value...] LAUNCHER: runs a launcher as the player from /, with a clean environment; sets
# out (its report), status and err (its error output).
run() {
  local launcher=${*: -1}
  local vars=("${@:1:$#-1}")
  out=$(cd / && env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$home" "${vars[@]}" \
    "${as_player[@]}" "$launcher" 2>"$tmp/err")
  status=$?
  err=$(cat "$tmp/err")
}
field() { printf '%s\n' "$out" | sed -n "s/^$1=//p"; }
physical() { readlink -f -- "$1"; }

# 1. Default folder: what the setup saves there, the game loads, and the exit status passes through.
user="$home/.local/share/vell"
run PROBE_WRITE=one "$prefix/bin/vell-setup"
expect "setup launcher status" "$status" 0
expect "setup runs the installed setup" "$(field exe)" "$(physical "$game/setup")"
expect "setup works in the player's folder" "$(field cwd)" "$(physical "$user")"
expect "setup finds keyboard.dat" "$(physical "$(field keyboard.dat)")" "$(physical "$data/keyboard.dat")"
expect "setup finds language.dat" "$(physical "$(field language.dat)")" "$(physical "$data/language.dat")"
check "setup saved into the player's folder" grep -qx 'value = one' "$user/allegro.cfg"

run PROBE_STATUS=-1 "$prefix/bin/vell"
expect "game status -1 passes through as 255" "$status" 255
expect "game runs the installed game" "$(field exe)" "$(physical "$game/vell")"
expect "game works in the player's folder" "$(field cwd)" "$(physical "$user")"
expect "game loads the saved settings" "$(field seen)" one
expect "game finds vellres/" "$(field vellres)" "$(physical "$data/vellres")"
expect "game writes its log" "$(field log)" yes
check "log.txt is in the player's folder" test -f "$user/log.txt"

# 2. A ~/allegro.cfg does not hide the player's file, and serves while that does not exist yet.
printf '[probe]\nvalue = home\n' >"$home/allegro.cfg"
run "$prefix/bin/vell"
expect "player's file comes before ~/allegro.cfg" "$(field seen)" one

# 3. XDG_DATA_HOME with blanks in it.
xdg="$tmp/xdg data"
player_dir "$xdg"
run XDG_DATA_HOME="$xdg" "$prefix/bin/vell"
expect "no saved file yet: ~/allegro.cfg" "$(field seen)" home
run XDG_DATA_HOME="$xdg" PROBE_WRITE=two "$prefix/bin/vell-setup"
check "setup saved under XDG_DATA_HOME" grep -qx 'value = two' "$xdg/vell/allegro.cfg"
run XDG_DATA_HOME="$xdg" "$prefix/bin/vell"
expect "game under XDG_DATA_HOME" "$(field cwd)" "$(physical "$xdg/vell")"
expect "game loads the file saved under XDG_DATA_HOME" "$(field seen)" two
check "the default folder's file is untouched" grep -qx 'value = one' "$user/allegro.cfg"

# 4. A relative XDG_DATA_HOME is ignored.
run XDG_DATA_HOME="relative dir" "$prefix/bin/vell"
expect "relative XDG_DATA_HOME ignored" "$(field cwd)" "$(physical "$user")"

# 5. A launcher reached through a symbolic link.
ln -s "$prefix/bin/vell" "$home/bin/play vell"
run "$home/bin/play vell"
expect "launcher through a link" "$(field seen)" one

# 6. A stale link is renewed; a real folder the player put in place of a link is kept.
"${as_player[@]}" ln -sfn /nonexistent "$user/vellres"
run "$prefix/bin/vell"
expect "stale link renewed" "$(physical "$user/vellres")" "$(physical "$data/vellres")"
"${as_player[@]}" mkdir "$xdg/vell/own vellres"
"${as_player[@]}" rm "$xdg/vell/vellres"
"${as_player[@]}" mv "$xdg/vell/own vellres" "$xdg/vell/vellres"
run XDG_DATA_HOME="$xdg" "$prefix/bin/vell"
expect "player's own vellres kept" "$(field vellres)" "$(physical "$xdg/vell/vellres")"

# 7. Two launchers starting at once on a fresh folder.
fresh="$tmp/fresh"
player_dir "$fresh"
(run XDG_DATA_HOME="$fresh" "$prefix/bin/vell" && exit "$status") &
first=$!
run XDG_DATA_HOME="$fresh" "$prefix/bin/vell-setup"
wait "$first"
expect "first of two simultaneous launchers" "$?" 0
expect "second of two simultaneous launchers" "$status" 0
expect "links made by simultaneous launchers" "$(physical "$fresh/vell/vellres")" \
  "$(physical "$data/vellres")"

# 8. Failures: no folder can be found or made; the program is not started.
run XDG_DATA_HOME= HOME= "$prefix/bin/vell"
expect "no HOME: status" "$status" 1
expect "no HOME: program not started" "$out" ""
check "no HOME: message" grep -q "HOME" <<<"$err"
run XDG_DATA_HOME="$prefix/share" "$prefix/bin/vell-setup"
expect "unwritable folder: status" "$status" 1
check "unwritable folder: message" grep -q "cannot" <<<"$err"

check_tree_unchanged

finish
