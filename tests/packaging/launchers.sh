#!/usr/bin/env bash
# The installed launchers, with a probe in place of each program, under a real X server: the settings
# file that the setup saves is the one that the library loads for the game, in every folder layout,
# the game's log apart from it, the folder of earlier versions moved once (and left in place, in
# use, when the move fails, to be moved at the next start), with the installed tree read-only and
# nothing written into it.
# Usage: launchers.sh BUILD_DIR PROBE (run under with_xvfb.sh)
set -u
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
build=$1 probe=$2

install_prefix "$build"
cp "$probe" "$gamedir/vell"
cp "$probe" "$gamedir/setup"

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

# 1. Default folders: the setup saves into the settings folder, the game loads that file and writes
# its log in its own folder; the exit status passes through.
config="$home/.config/vell"
state="$home/.local/state/vell"
run PROBE_WRITE=one "$prefix/bin/vell-setup"
expect "setup launcher status" "$status" 0
expect "setup runs the installed setup" "$(field exe)" "$(physical "$gamedir/setup")"
expect "setup works in the settings folder" "$(field cwd)" "$(physical "$config")"
expect "setup finds keyboard.dat" "$(physical "$(field keyboard.dat)")" "$(physical "$datadir/keyboard.dat")"
expect "setup finds language.dat" "$(physical "$(field language.dat)")" "$(physical "$datadir/language.dat")"
check "setup saved into the settings folder" grep -qx 'value = one' "$config/allegro.cfg"
check "the setup made no game folder" test ! -e "$state"

run PROBE_STATUS=-1 "$prefix/bin/vell"
expect "game status -1 passes through as 255" "$status" 255
expect "game runs the installed game" "$(field exe)" "$(physical "$gamedir/vell")"
expect "game works in its state folder" "$(field cwd)" "$(physical "$state")"
expect "game loads the saved settings" "$(field seen)" one
expect "game finds vellres/" "$(field vellres)" "$(physical "$datadir/vellres")"
expect "game writes its log" "$(field log)" yes
check "log.txt is in the state folder" test -f "$state/log.txt"
check "no log.txt in the settings folder" test ! -e "$config/log.txt"
expect "the settings folder holds the settings alone" "$(ls -A "$config")" allegro.cfg

# 2. A ~/allegro.cfg does not hide the player's file, and serves while that does not exist yet.
printf '[probe]\nvalue = home\n' >"$home/allegro.cfg"
run "$prefix/bin/vell"
expect "player's file comes before ~/allegro.cfg" "$(field seen)" one

# 3. XDG_CONFIG_HOME and XDG_STATE_HOME with blanks in them.
xdg="$tmp/xdg data"
player_dir "$xdg"
xdg_vars=(XDG_CONFIG_HOME="$xdg/config" XDG_STATE_HOME="$xdg/state")
run "${xdg_vars[@]}" "$prefix/bin/vell"
expect "no saved file yet: ~/allegro.cfg" "$(field seen)" home
run "${xdg_vars[@]}" PROBE_WRITE=two "$prefix/bin/vell-setup"
check "setup saved under XDG_CONFIG_HOME" grep -qx 'value = two' "$xdg/config/vell/allegro.cfg"
run "${xdg_vars[@]}" "$prefix/bin/vell"
expect "game under XDG_STATE_HOME" "$(field cwd)" "$(physical "$xdg/state/vell")"
expect "game loads the file saved under XDG_CONFIG_HOME" "$(field seen)" two
check "the default folder's file is untouched" grep -qx 'value = one' "$config/allegro.cfg"

# 4. Relative XDG values are ignored.
run XDG_CONFIG_HOME="relative dir" XDG_STATE_HOME="relative" "$prefix/bin/vell"
expect "relative XDG_STATE_HOME ignored" "$(field cwd)" "$(physical "$state")"
expect "relative XDG_CONFIG_HOME ignored" "$(field seen)" one

# 5. A launcher reached through a symbolic link.
ln -s "$prefix/bin/vell" "$home/bin/play vell"
run "$home/bin/play vell"
expect "launcher through a link" "$(field seen)" one

# 6. A stale link is renewed; a real folder the player put in place of a link is kept.
"${as_player[@]}" ln -sfn /nonexistent "$state/vellres"
run "$prefix/bin/vell"
expect "stale link renewed" "$(physical "$state/vellres")" "$(physical "$datadir/vellres")"
"${as_player[@]}" mkdir "$xdg/state/vell/own vellres"
"${as_player[@]}" rm "$xdg/state/vell/vellres"
"${as_player[@]}" mv "$xdg/state/vell/own vellres" "$xdg/state/vell/vellres"
run "${xdg_vars[@]}" "$prefix/bin/vell"
expect "player's own vellres kept" "$(field vellres)" "$(physical "$xdg/state/vell/vellres")"

# 7. Two launchers starting at once on fresh folders.
fresh="$tmp/fresh"
player_dir "$fresh"
fresh_vars=(XDG_CONFIG_HOME="$fresh/config" XDG_STATE_HOME="$fresh/state")
(run "${fresh_vars[@]}" "$prefix/bin/vell" && exit "$status") &
first=$!
run "${fresh_vars[@]}" "$prefix/bin/vell-setup"
wait "$first"
expect "first of two simultaneous launchers" "$?" 0
expect "second of two simultaneous launchers" "$status" 0
expect "links made by simultaneous launchers" "$(physical "$fresh/state/vell/vellres")" \
  "$(physical "$datadir/vellres")"

# 8. The single folder of earlier versions, under the data home: moved once to the settings
# folder with the player's allegro.cfg byte for byte; the old links and log go, a vellres/ of the
# player's own moves to the game's folder.
old_home="$tmp/old home"
mkdir -p "$old_home/.local/share/vell/vellres"
printf '# mine\n[probe]\nvalue = old\n' >"$old_home/.local/share/vell/allegro.cfg"
cp "$old_home/.local/share/vell/allegro.cfg" "$tmp/old.cfg"
for resource in keyboard.dat language.dat; do ln -s "$datadir/$resource" "$old_home/.local/share/vell/$resource"; done
printf 'old log\r\n' >"$old_home/.local/share/vell/log.txt"
[ ${#as_player[@]} -eq 0 ] || chown -R "$nobody" "$old_home"
run HOME="$old_home" "$prefix/bin/vell"
expect "migration: launcher status" "$status" 0
expect "migration: the game loads the moved settings" "$(field seen)" old
check "migration: allegro.cfg kept byte for byte" cmp -s "$tmp/old.cfg" "$old_home/.config/vell/allegro.cfg"
check "migration: the old folder is gone" test ! -e "$old_home/.local/share/vell"
expect "migration: the settings folder holds the settings alone" "$(ls -A "$old_home/.config/vell")" allegro.cfg
expect "migration: the player's vellres/ moved to the game's folder" \
  "$(field vellres)" "$(physical "$old_home/.local/state/vell/vellres")"
check "migration: said once on stderr" grep -q "moved the settings folder" <<<"$err"
# Once only: a folder made there again later is left alone.
"${as_player[@]}" mkdir -p "$old_home/.local/share/vell"
run HOME="$old_home" PROBE_WRITE=new "$prefix/bin/vell-setup"
check "migration once: the later old folder is left" test -d "$old_home/.local/share/vell"
check "migration once: nothing said" test -z "$err"
check "migration once: the setup saved in the settings folder" grep -qx 'value = new' \
  "$old_home/.config/vell/allegro.cfg"
# Under XDG_DATA_HOME too.
old_xdg="$tmp/old xdg"
mkdir -p "$old_xdg/vell"
printf '[probe]\nvalue = xdg old\n' >"$old_xdg/vell/allegro.cfg"
[ ${#as_player[@]} -eq 0 ] || chown -R "$nobody" "$old_xdg"
run XDG_DATA_HOME="$old_xdg" XDG_CONFIG_HOME="$old_xdg/config" XDG_STATE_HOME="$old_xdg/state" "$prefix/bin/vell"
expect "migration from XDG_DATA_HOME" "$(field seen)" "xdg old"

# 9. The migration onto a settings folder on another file system that is too small for the
# player's 2.1 MB allegro.cfg (a 1 MB tmpfs as root; else a file size limit of 1 MB on the run):
# the copy stops half-way, the old folder stays whole and serves this run, one line says so, and
# nothing of the copy is left. With room, the next start moves it.
big_home="$tmp/big home"
mkdir -p "$big_home/.local/share/vell" "$tmp/small"
{
  printf '[probe]\nvalue = big\n[filler]\n'
  seq 1 140000 | sed 's/^/key/; s/$/ = 0123456789/'
} >"$big_home/.local/share/vell/allegro.cfg"
cp "$big_home/.local/share/vell/allegro.cfg" "$tmp/big.cfg"
ln -s "$datadir/keyboard.dat" "$big_home/.local/share/vell/keyboard.dat"
[ ${#as_player[@]} -eq 0 ] || chown -R "$nobody" "$big_home"
limit=()
if [ ${#as_player[@]} -ne 0 ] && mount -t tmpfs -o size=1m,mode=0777 vell-small "$tmp/small" 2>/dev/null; then
  small_mounted=yes
else
  small_mounted=
  limit=(bash -c 'trap "" XFSZ; ulimit -f 1024; exec "$@"' limited)
fi
chmod 777 "$tmp/small"
small_vars=(HOME="$big_home" XDG_CONFIG_HOME="$tmp/small")
out=$(cd / && env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" "${small_vars[@]}" "${as_player[@]}" \
  "${limit[@]}" "$prefix/bin/vell" 2>"$tmp/err")
status=$?
err=$(cat "$tmp/err")
expect "full disk: the game still starts" "$status" 0
expect "full disk: the game reads the old settings" "$(field seen)" big
check "full disk: the old allegro.cfg whole" cmp -s "$tmp/big.cfg" "$big_home/.local/share/vell/allegro.cfg"
check "full disk: the old folder keeps its link" test -L "$big_home/.local/share/vell/keyboard.dat"
expect "full disk: nothing of the copy is left" "$(ls -A "$tmp/small")" ""
expect "full disk: one line" "$(printf '%s\n' "$err" | grep -c .)" 1
check "full disk: the line says it stays" grep -q "cannot move the settings folder .*; it stays where it is, in use, and the next start tries again" <<<"$err"
[ -n "$small_mounted" ] && mount -o remount,size=8m "$tmp/small"
limit=()
out=$(cd / && env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" "${small_vars[@]}" "${as_player[@]}" \
  "$prefix/bin/vell" 2>"$tmp/err")
status=$?
err=$(cat "$tmp/err")
expect "retried with room: status" "$status" 0
check "retried with room: allegro.cfg moved byte for byte" cmp -s "$tmp/big.cfg" "$tmp/small/vell/allegro.cfg"
check "retried with room: the old folder is gone" test ! -e "$big_home/.local/share/vell"
expect "retried with room: the settings folder holds the settings alone" "$(ls -A "$tmp/small/vell")" allegro.cfg
expect "retried with room: nothing else beside it" "$(ls -A "$tmp/small")" vell
check "retried with room: said on stderr" grep -q "moved the settings folder" <<<"$err"
[ -n "$small_mounted" ] && umount "$tmp/small"

# 10. Failures: no folder can be found or made; the program is not started.
run XDG_CONFIG_HOME= XDG_STATE_HOME= HOME= "$prefix/bin/vell"
expect "no HOME: status" "$status" 1
expect "no HOME: program not started" "$out" ""
check "no HOME: message" grep -q "HOME" <<<"$err"
run XDG_CONFIG_HOME="$prefix/share" "$prefix/bin/vell-setup"
expect "unwritable folder: status" "$status" 1
check "unwritable folder: message" grep -q "cannot" <<<"$err"
run XDG_STATE_HOME="$prefix/share" "$prefix/bin/vell"
expect "unwritable game folder: status" "$status" 1
expect "unwritable game folder: program not started" "$out" ""

check_tree_unchanged

finish
