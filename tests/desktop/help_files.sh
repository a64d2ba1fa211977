#!/usr/bin/env bash
# The files a program's --help names are the files it touches (run by with_xvfb.sh): help_files.sh
# PROGRAM DIST_DIR, PROGRAM vell or setup. The program runs in a fresh copy of its folder with a
# HOME of its own, traced by strace, from its start to its first screen (the game's title, the
# setup's main menu and its Locale page), where Esc ends it. Every file it opens, makes, removes or
# renames there or in HOME must be named by --help (the system's folders, Xlib's and ALSA's own
# files in HOME and the program itself aside), and every entry of the help's Files list must be
# among the files it touched.
set -u
program=$1
dist=$(cd "$2" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"
scratch_folder vell-help-files
on_fail() { echo "--- $program's stderr:" >&2; tail -20 "$work/stderr" >&2; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
command -v strace >/dev/null || fail "strace is missing (scripts/bootstrap.sh installs it)"

run=$work/run home=$work/run/home
mkdir -p "$home"
cp "$dist/$program" "$dist/keyboard.dat" "$dist/language.dat" "$run/"
[ "$program" = vell ] && cp -r "$dist/vellres" "$run/"
# The patch set the build makes for the library's software MIDI driver, as in the game folder.
cp "$dist/default.cfg" "$run/"
printf '# the sound autodetected, as for a player without settings\n' >"$run/allegro.cfg"
"$run/$program" --help >"$work/help" || fail "$program --help failed"

xdotool mousemove 0 0
(cd "$run" && exec env -u XDG_CONFIG_HOME -u XDG_STATE_HOME -u ALLEGRO HOME="$home" \
  strace -f -qq -e trace=%file -o "$work/trace" ./"$program" >"$work/stdout" 2>"$work/stderr") &
pid=$!
not_black() { [ "$(screenshot -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)" != 0 ]; }
wait_until "$E2E_SETTLE_SECONDS" not_black || fail "$program showed nothing"
if [ "$program" = setup ]; then
  # The Locale page reads keyboard.dat and language.dat.
  E2E_REGION=320x184+0+0  # above the help line, which scrolls
  click_step 92 99 "the Locale page"
fi
# Esc ends each intro screen and then quits from the title; it is Just Exit on the setup's menu.
until_exit "$pid" "$E2E_SETTLE_SECONDS" "hold_key Escape"
[ "$status" = 0 ] || fail "$program did not end on Esc with status 0 (status $status)"
pid=""

# The help as a path would be written: the XDG defaults spelled out.
# shellcheck disable=SC2016 # the help's own words, not expanded
named=$(sed -e 's|${XDG_CONFIG_HOME:-~/.config}|~/.config|g' -e 's|${XDG_STATE_HOME:-~/.local/state}|~/.local/state|g' \
  "$work/help")
# The touched paths, as the help writes them: relative to the program's folder, or from ~.
# shellcheck disable=SC2088 # the help writes paths from ~
grep -oE '"([^"\\]|\\.)*"' "$work/trace" | tr -d '"' | sort -u | while IFS= read -r path; do
  path=${path%%#*}  # the library names an object of a datafile as FILE#OBJECT
  case $path in
  "" | -* | ./"$program") continue ;;
  /*) ;;
  *) path=$run/$path ;;
  esac
  path=$(realpath -ms -- "$path")  # "folder/.." as the folder it names
  case $path in
  "$home"/.X*) ;;  # Xlib's own: .Xauthority, .Xdefaults, .XCompose
  "$home"/.asoundrc* | "$home"/.config/alsa/*) ;;  # the sound system's own
  "$home" | "$run" | "$run/$program") ;;
  "$home"/*) echo "~/${path#"$home"/}" ;;
  "$run"/*) echo "${path#"$run"/}" ;;
  esac
done | sort -u >"$work/touched"
[ -s "$work/touched" ] || fail "the trace shows no file of $program's"

# A touched file is named when the help writes its path, the folder it lies in (vellres/), or its
# name (the library looks for language.dat in the folders the help lists).
unnamed=$(while IFS= read -r path; do
  grep -qF -- "$path" <<<"$named" && continue
  [[ $path == */* && $path != \~/* ]] && grep -qF -- "${path%%/*}/" <<<"$named" && continue
  grep -qwF -- "$(basename "$path")" <<<"$named" && continue
  echo "$path"
done <"$work/touched")
[ -z "$unnamed" ] || fail "$program touches files its --help does not name: $(tr '\n' ' ' <<<"$unnamed")"

# The Files list: entries at two blanks' indent, up to the next unindented line.
entries=$(awk '/^Files/ { on = 1; next } on && !/^ / { on = 0 } on && /^  [^ ]/ { print $1 }' <<<"$named")
[ -n "$entries" ] || fail "$program --help has no Files list"
while IFS= read -r entry; do
  grep -qxF -- "$entry" "$work/touched" || grep -q -- "^${entry%/}/" "$work/touched" ||
    fail "$program --help names $entry, which it never touched; it touched: $(tr '\n' ' ' <"$work/touched")"
done <<<"$entries"
echo "PASS: $program touches $(wc -l <"$work/touched") files, each named by --help: $(tr '\n' ' ' <"$work/touched")"
